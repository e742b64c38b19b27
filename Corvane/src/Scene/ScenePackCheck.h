// Checks what the wire format cannot: that the counts, byte lengths and indices inside an item of
// a parsed scene pack agree with each other and that metadata meant as JSON is JSON, so that no reader of
// the messages walks past the data it was given.
#pragma once

#include "Scene.pb.h"

#include <string>

// Each empty when the item is consistent, otherwise a description of its first problem.
std::string FindMaterialProblem(const ScenePack::Material& material);
std::string FindGeomObjectProblem(const ScenePack::GeomObject& object);
std::string FindLightProblem(const ScenePack::Light& light);
std::string FindCameraProblem(const ScenePack::Camera& camera);
