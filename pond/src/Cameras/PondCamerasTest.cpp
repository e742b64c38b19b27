// Which objects are the pond's cameras: cameras named "Camera" and two characters, in name order.
#include "Cameras/PondCameras.h"

#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Graph/Scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

TEST(PondCameras, OnlyCamerasOfTheFullNameAreTaken)
{
    Scene scene;
    // Added out of order with near misses: one character short, a prefix and one character too
    // many.
    for (const char* name : {"Camera02", "Camera1", "SCamera01", "Camera01", "Camera012"})
        scene.AddObject(std::make_unique<Camera>(name));
    // A matching name on an object that is not a camera.
    scene.AddObject(std::make_unique<GeomObject>("CameraAB"));

    std::vector<std::string> names;
    for (const Camera* camera : CollectPondCameras(scene))
        names.push_back(camera->GetName());
    // Only the two exact names, in name order rather than the order added.
    EXPECT_EQ((std::vector<std::string>{"Camera01", "Camera02"}), names);
    // Found by its name, and rejected because it is not a camera.
    EXPECT_FALSE(IsPondCamera(*scene.FindObject("CameraAB", Object::kObject)));
    EXPECT_TRUE(IsPondCamera(*scene.FindObject("Camera01", Object::kObject)));
}
