"""The pond scene generator: geometry, textures and the scene description for the pack writer."""
