// Checks what the wire format cannot: that the counts, byte lengths and indices inside a parsed
// scene pack agree with each other and that metadata meant as JSON is JSON, so that no reader of
// the messages walks past the data it was given.
#pragma once

#include "Scene.pb.h"

#include <string>

// Empty when the pack is consistent, otherwise a description of the first problem found.
std::string FindScenePackProblem(const ScenePack::Scene& scene);
