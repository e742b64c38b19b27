// Checks what the wire format cannot: that matrices hold their sixteen values and that metadata
// meant as JSON is JSON. The meshes' counts, byte lengths and indices are checked by the geometry
// object that reads them (MeshCheck.h), which leaves a bad mesh out and lets the scene load.
#pragma once

#include "Scene.pb.h"

#include <string>

// Each empty when the item is consistent, otherwise a description of its first problem.
std::string FindMaterialProblem(const ScenePack::Material& material);
std::string FindGeomObjectProblem(const ScenePack::GeomObject& object);
std::string FindLightProblem(const ScenePack::Light& light);
std::string FindCameraProblem(const ScenePack::Camera& camera);
