// The pond's cameras: every camera of the scene whose whole name is "Camera" and two characters
// ("Camera01", "CameraAB"), in the scene's name order. Other objects of such a name and other
// cameras ("Camera1", "SCamera01") are not pond cameras.
//   const std::vector<Camera*> cameras = CollectPondCameras(scene);
#pragma once

#include <vector>

class Camera;
class Object;
class Scene;

bool IsPondCamera(const Object& object);
std::vector<Camera*> CollectPondCameras(const Scene& scene);
