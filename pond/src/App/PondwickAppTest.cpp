// The application object without a scene: the fade-in of the picture over the first three seconds
// of the game clock, and the entry point's close-down on a recording device (the device's own
// gamma ramp back before the device is reset, nothing when the gamma was left neutral).
#include "App/PondwickApp.h"

#include "Engine/Utils/Node.h"

#include "FakeShellSystem.h"
#include "RecordingDevice.h"
#include "TestingClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

TEST(PondwickApp, ThePictureFadesInAlongASineOverThreeSecondsAndStaysAfter)
{
    const struct
    {
        double time;
        float brightness;
    } frames[] = {
        // A clock that went back counts as the start.
        {-1.0, 0.0f},
        {0.0, 0.0f},
        {1.5, 0.70710677f},
        {3.5, 1.0f},
    };
    for (const auto& frame : frames)
    {
        SCOPED_TRACE(frame.time);
        CTestingClock clock;
        CFakeShellSystem system;
        CPondwickApp app("", system);
        clock.SetTime(frame.time);
        EXPECT_EQ(S_OK, app.UpdateFrame());
        EXPECT_NEAR(frame.brightness, app.Fade().GetLevel(), 1e-4f);
    }
    // After three seconds the frame leaves the level to others (the camera changes' fade).
    CTestingClock clock;
    CFakeShellSystem system;
    CPondwickApp app("", system);
    clock.SetTime(3.5);
    app.UpdateFrame();
    app.Fade().SetLevel(0.25f);
    clock.SetTime(4.0);
    app.UpdateFrame();
    EXPECT_FLOAT_EQ(0.25f, app.Fade().GetLevel());
}

TEST(PondwickApp, CloseDownGivesTheDeviceItsOwnGammaRampBackBeforeTheReset)
{
    for (const int gamma : {80, 50})
    {
        SCOPED_TRACE(gamma);
        CRecordingDevice device;
        CFakeShellSystem system;
        CPondwickApp app("", system);
        D3DPRESENT_PARAMETERS params = {};
        app.Devices().UseDevice(&device, params);
        app.SettingsValues().Get("GammaControl") = NodeValue(gamma);
        app.Display().ApplyGamma();
        app.SetResetBeforeRelease(true);
        device.ClearCalls();

        app.Shutdown();
        std::vector<std::string> methods;
        for (const SDeviceCall& call : device.GetCalls())
        {
            if (call.strMethod == "SetGammaRamp" || call.strMethod == "Reset")
                methods.push_back(call.strMethod);
        }
        const std::vector<std::string> expected =
            gamma == 50 ? std::vector<std::string>{"Reset"} : std::vector<std::string>{"SetGammaRamp", "Reset"};
        EXPECT_EQ(expected, methods);
        EXPECT_EQ(nullptr, app.Devices().GetDevice());
    }
}
