/*
 * A pond camera is an object of camera type whose whole name matches one pattern;
 * CollectPondCameras hands that pattern to the scene's walk and keeps only what IsPondCamera
 * accepts.
 */
#include "PondCameras.h"

#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/Scene.h"

#include <regex>

namespace
{
const char kPondCameraPattern[] = "Camera..";
}  // namespace

bool IsPondCamera(const Object& object)
{
    static const std::regex pattern(kPondCameraPattern);
    // regex_match needs the whole name to match, so "Camera012" fails.
    return object.GetType() == Object::kCamera && std::regex_match(object.GetName(), pattern);
}

std::vector<Camera*> CollectPondCameras(const Scene& scene)
{
    std::vector<Camera*> cameras;
    scene.ForEachObject(kPondCameraPattern, [&cameras](Object* object) {
        if (IsPondCamera(*object))
            cameras.push_back(static_cast<Camera*>(object));
    });
    return cameras;
}
