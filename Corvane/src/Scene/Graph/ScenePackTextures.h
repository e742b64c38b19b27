// The scene pack's texture map messages and texture images as the texture maps read them; shared
// by the maps and the materials made from the pack.
#pragma once

#include "Engine/Graphics/TexMap.h"

namespace ScenePack
{
class TextureMap;
}  // namespace ScenePack

TextureMapDesc DescribeTextureMap(const ScenePack::TextureMap& message);
// Finds image bytes among the images; the map must outlive the lookup.
TextureImageLookup LookUpTextureImages(const TextureImageMap& images);
