// The pond's shadows on scenes made here, without a device: which camera's absence leaves the pond
// unshadowed with one line, the light camera's offset from the first pond camera, and the frame's
// switches as read at set-up and again on an edit.
#include "Lighting/PondShadows.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Tuning/TuningControl.h"

#include "LogCapture.h"
#include "ScopedTestScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// The translation under an identity parent makes the camera's world position equal to place. The
// scene owns the returned camera.
Camera* AddCamera(Scene& scene, const std::string& name, const D3DXVECTOR3& place)
{
    auto camera = std::make_unique<Camera>(name);
    D3DXMATRIX local;
    camera->SetLocalMatrix(*D3DXMatrixTranslation(&local, place.x, place.y, place.z));
    D3DXMATRIX top;
    camera->UpdateTransform(*D3DXMatrixIdentity(&top));
    return static_cast<Camera*>(scene.AddObject(std::move(camera)));
}
}  // namespace

TEST(PondShadows, WithoutTheLightCameraOrTheFirstPondCameraThereIsNoRendererAndOneLine)
{
    // Each case lists the cameras present and the single log line expected.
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
        TuningControl tuning;
        *tuning.GetValuePointer("EnableShadow") = 1.0f;
        // "EnableShadow" is 1, so IsOn being false can only come from the missing renderer.
        CPondShadows shadows(*CDeviceManager::GetInstance(), tuning);
        const CLogCapture log;
        // The capture is made just before Attach, so it holds only Attach's output.
        EXPECT_FALSE(shadows.Attach(scene.Get()));
        EXPECT_EQ(nullptr, shadows.GetRenderer());
        EXPECT_FALSE(shadows.IsOn());
        // The whole captured text must be that one line, so nothing else may be logged.
        EXPECT_EQ(c.line, log.UnstampedText());
    }
}

TEST(PondShadows, TheLightCameraKeepsItsOffsetFromTheFirstPondCamera)
{
    const CScopedTestScene scene;
    AddCamera(scene.Get(), "Camera01", D3DXVECTOR3(100.0f, -200.0f, 150.0f));
    // "Camera02" is far away on purpose: the offset must come from "Camera01" alone.
    AddCamera(scene.Get(), "Camera02", D3DXVECTOR3(900.0f, 900.0f, 900.0f));
    AddCamera(scene.Get(), "SCamera01", D3DXVECTOR3(-150.0f, 50.0f, 1150.0f));
    TuningControl tuning;
    CPondShadows shadows(*CDeviceManager::GetInstance(), tuning);
    ASSERT_TRUE(shadows.Attach(scene.Get()));
    ASSERT_NE(nullptr, shadows.GetRenderer());
    // (-150, 50, 1150) minus (100, -200, 150) gives (-250, 250, 1000), and no other camera enters
    // the sum.
    EXPECT_EQ(D3DXVECTOR3(-250.0f, 250.0f, 1000.0f), shadows.GetCameraOffset());
    shadows.Release();
    // After Release the renderer is gone even though the object lives on.
    EXPECT_EQ(nullptr, shadows.GetRenderer());
}

// The frame reads no key: "EnableShadow" and "ShadowApplyMode" are what set-up or the last edit read.
TEST(PondShadows, TheSwitchesAreReadAtSetUpAndAgainOnAnEdit)
{
    const CScopedTestScene scene;
    AddCamera(scene.Get(), "Camera01", D3DXVECTOR3(0.0f, 0.0f, 100.0f));
    AddCamera(scene.Get(), "SCamera01", D3DXVECTOR3(0.0f, 0.0f, 900.0f));
    // Both keys are set before Attach, because Attach is where they are first read.
    TuningControl tuning;
    *tuning.GetValuePointer("EnableShadow") = 1.0f;
    *tuning.GetValuePointer("ShadowApplyMode") = 2.0f;
    CPondShadows shadows(*CDeviceManager::GetInstance(), tuning);
    ASSERT_TRUE(shadows.Attach(scene.Get()));
    EXPECT_TRUE(shadows.IsOn());
    // The mode is stored as the raw float; WholePart is applied only in ApplyMask.
    EXPECT_EQ(2.0f, shadows.GetSwitches().applyMode);

    *tuning.GetValuePointer("EnableShadow") = 0.0f;
    *tuning.GetValuePointer("ShadowApplyMode") = 3.0f;
    EXPECT_TRUE(shadows.IsOn()) << "until the edit is told";
    // Only this call picks up the edited values.
    shadows.ReadTuning();
    EXPECT_FALSE(shadows.IsOn());
    // The new mode is 3.0, read together with the switch.
    EXPECT_EQ(3.0f, shadows.GetSwitches().applyMode);
}
