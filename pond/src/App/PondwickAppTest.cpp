// The application object without a scene: the fade-in of the picture, the sounds and the music
// over the first three seconds of the game clock (the sounds and the music on the fake devices),
// and the entry point's close-down on a recording device (the device's own gamma ramp back before
// the device is reset, nothing when the gamma was left neutral).
#include "App/PondwickApp.h"

#include "Engine/Sound/MusicPlayer.h"
#include "Engine/Sound/SoundObject.h"
#include "Engine/Utils/Node.h"
#include "PondSoundsFixture.h"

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

// The sounds rise linearly, the music along the picture's sine from the music setting (60 here);
// the ambient loop and the music start once, on the first frame, silent when the clock went back.
TEST_F(PondSoundsFixture, TheSoundsAndTheMusicFadeInWithThePictureAndStartOnce)
{
    CPondwickApp& app = MakeApp(true, true);
    CMusicPlayer& player = *app.Sounds().MusicPlayer();
    CFakeSoundBuffer& ambient = DirectSound().Buffer(0);
    // The shell plays its first sound once unheard, so that the first audible play starts at once.
    const int primingPlays = ambient.PlayCalls;
    const auto expectLevels = [&](float brightness, uint32_t sounds, uint32_t music) {
        EXPECT_NEAR(brightness, app.Fade().GetLevel(), 1e-4f);
        for (const auto& sound : app.Sounds().GetSounds())
            EXPECT_EQ(sounds, sound->GetVolume()) << sound->GetName();
        EXPECT_EQ(music, player.GetVolume());
        EXPECT_EQ(primingPlays + 1, ambient.PlayCalls);
        EXPECT_TRUE(ambient.Playing && ambient.Looping);
        EXPECT_EQ(std::vector<std::string>{"play looped"}, Music().Track(0).Calls);
    };
    const struct
    {
        double time;
        float brightness;
        uint32_t sounds;
        uint32_t music;
    } frames[] = {
        {-1.0, 0.0f, 0, 0},
        {1.5, 0.70710677f, 50, 42},
        {3.5, 1.0f, 100, 60},
    };
    for (const auto& frame : frames)
    {
        SCOPED_TRACE(frame.time);
        m_Clock.SetTime(frame.time);
        EXPECT_EQ(S_OK, app.UpdateFrame());
        expectLevels(frame.brightness, frame.sounds, frame.music);
    }
    // After three seconds the levels are left to others (the settings, the camera changes' fade).
    app.Fade().SetLevel(0.25f);
    app.Sounds().SetVolume(20, false);
    player.SetVolume(10);
    m_Clock.SetTime(4.0);
    app.UpdateFrame();
    expectLevels(0.25f, 20, 10);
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
