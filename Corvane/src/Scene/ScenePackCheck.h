// Checks what the wire format cannot: that matrices hold their sixteen values and that metadata
// meant as JSON is JSON. The meshes' counts, byte lengths and indices are checked by the geometry
// object that reads them (MeshCheck.h), which leaves a bad mesh out and lets the scene load.
#pragma once

#include "Scene.pb.h"

#include <string>

// Empty when the pack is consistent, otherwise a description of the first problem found.
std::string FindScenePackProblem(const ScenePack::Scene& scene);
