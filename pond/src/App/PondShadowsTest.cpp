// The pond's shadow set-up on scenes made here: which camera's absence leaves the pond unshadowed
// with one line, and the light camera's offset from the first pond camera.
#include "App/PondShadows.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/Scene.h"

#include "LogCapture.h"
#include "ScopedTestScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Adds a named camera at a place and returns the scene's pointer to it.
Camera* AddCamera(Scene& scene, const std::string& name, const D3DXVECTOR3& place)
{
    auto camera = std::make_unique<Camera>(name);
    D3DXMATRIX local;
    camera->SetLocalMatrix(*D3DXMatrixTranslation(&local, place.x, place.y, place.z));
    D3DXMATRIX top;
    // Updating under an identity parent makes the world position equal the local translation,
    // which CreatePondShadows reads through GetWorldPosition.
    camera->UpdateTransform(*D3DXMatrixIdentity(&top));
    return static_cast<Camera*>(scene.AddObject(std::move(camera)));
}
}  // namespace

// A "Camera02" alone satisfies neither lookup; with no cameras at all, only the light camera's
// absence is reported.
TEST(PondShadows, WithoutTheLightCameraOrTheFirstPondCameraThereIsNoRendererAndOneLine)
{
    struct
    {
        std::vector<std::string> cameras;
        const char* line;
    } const cases[] = {
        {{"Camera01", "Camera02"}, "Error: scene has no camera \"SCamera01\"\n"},
        {{"SCamera01", "Camera02"}, "Error: scene has no camera \"Camera01\"\n"},
        {{}, "Error: scene has no camera \"SCamera01\"\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        const CScopedTestScene scene;
        for (const std::string& name : c.cameras)
            AddCamera(scene.Get(), name, D3DXVECTOR3(0.0f, 0.0f, 100.0f));
        // The capture starts after the cameras are added, so the compared text is
        // CreatePondShadows's output alone.
        const CLogCapture log;
        const SPondShadows shadows = CreatePondShadows(scene.Get(), *CDeviceManager::GetInstance());
        EXPECT_EQ(nullptr, shadows.pRenderer);
        EXPECT_EQ(c.line, log.UnstampedText());
    }
}

TEST(PondShadows, TheLightCameraKeepsItsOffsetFromTheFirstPondCamera)
{
    const CScopedTestScene scene;
    AddCamera(scene.Get(), "Camera01", D3DXVECTOR3(100.0f, -200.0f, 150.0f));
    // The far "Camera02" checks that only "Camera01" is subtracted: (-150-100, 50+200, 1150-150) =
    // (-250, 250, 1000).
    AddCamera(scene.Get(), "Camera02", D3DXVECTOR3(900.0f, 900.0f, 900.0f));
    AddCamera(scene.Get(), "SCamera01", D3DXVECTOR3(-150.0f, 50.0f, 1150.0f));
    const SPondShadows shadows = CreatePondShadows(scene.Get(), *CDeviceManager::GetInstance());
    // Stopping here keeps the offset check off an empty result.
    ASSERT_NE(nullptr, shadows.pRenderer);
    EXPECT_EQ(D3DXVECTOR3(-250.0f, 250.0f, 1000.0f), shadows.CameraOffset);
}
