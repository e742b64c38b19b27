// Reads a scene description (the text format described in ScenePackWriter.cpp) into a
// ScenePack::Scene message.
#pragma once

#include "Scene.pb.h"

#include <stdexcept>
#include <string>

// Raised with the file name and line number of the first line that cannot be read.
class CDescriptionError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct TSceneDescription
{
    ScenePack::Scene scene;
    // The description leaves required fields out on purpose.
    bool allowIncomplete = false;
};

TSceneDescription ReadSceneDescription(const std::string& path);
