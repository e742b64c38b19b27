// The screensaver's window procedure in this process: which input closes the screensaver and
// which never does (before the first frame, Print Screen, the first mouse position, mouse closing
// switched off, the wallpaper), the swallowed system commands, the settings-reload message and
// the debug keys.
#include "InputTestApp.h"

#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Camera/ControlledCamera.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Sound/DirectSound.h"
#include "Engine/Sound/MusicPlayer.h"
#include "Engine/Sound/SoundObject.h"
#include "Engine/Utils/Registry.h"
#include "Engine/Utils/Singleton.h"
#include "FakeDirectSound.h"
#include "LogCapture.h"
#include "SoundCapture.h"
#include "TestFolder.h"
#include "TestWaveFile.h"

#include <gtest/gtest.h>

#include <vector>

using namespace InputTest;

namespace
{
// One window message, delivered to the app's window procedure in the order a case lists it.
struct SMessage
{
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Makes the sound file's path absolute, so loading it does not depend on the current folder.
std::string FullPathOf(const std::string& path)
{
    char full[MAX_PATH] = {};
    GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
    return full;
}

// Packs client coordinates into WM_MOUSEMOVE's lParam. The WORD casts keep the low 16 bits, so
// At(-1, 5) carries x as 0xFFFF: the form a move off the left edge takes.
LPARAM At(int x, int y)
{
    return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
}

// Holds a Control key down for the thread while it lives.
class CControlHeld
{
public:
    // Saves the whole keyboard state first, so the destructor can put every key back. It then
    // marks only the given virtual key as down (high bit 0x80) in the thread's keyboard state.
    explicit CControlHeld(int key)
    {
        GetKeyboardState(m_Saved);
        BYTE state[256];
        GetKeyboardState(state);
        state[key] = 0x80;
        SetKeyboardState(state);
    }
    // Restores the saved state, so a held Control key does not carry into the next case.
    ~CControlHeld() { SetKeyboardState(m_Saved); }

private:
    BYTE m_Saved[256] = {};
};

// Deletes the product key before and after each test. Settings that one test writes to the
// registry (GammaControl, the wallpaper toggles) are then never read by the next test.
class ScreensaverMessages : public ::testing::Test
{
protected:
    ScreensaverMessages() { RegDeleteTreeA(HKEY_LOCAL_MACHINE, kProductKey); }
    ~ScreensaverMessages() override { RegDeleteTreeA(HKEY_LOCAL_MACHINE, kProductKey); }
};
}  // namespace

TEST_F(ScreensaverMessages, CloseRules)
{
    // A plain letter key. Armed, it closes the screensaver; in wallpaper mode it does not.
    const SMessage key = {WM_KEYDOWN, 'A', 0};
    // Each case builds a fresh app from commandLine ("/w" gives wallpaper mode), arms input or
    // not, sets DisableOnMouseActivate, and holds controlKey while the messages are sent. closes
    // is then expected both as a taken close request and as rendering stopped.
    const struct
    {
        const char* name;
        const char* commandLine;
        bool armed;
        int disableOnMouse;
        int controlKey;
        std::vector<SMessage> messages;
        bool closes;
    } cases[] = {
        {"a key before the first frame", "", false, 0, 0, {key}, false},
        {"a button before the first frame", "", false, 0, 0, {{WM_LBUTTONDOWN, MK_LBUTTON, 0}}, false},
        {"a mouse move before the first frame", "", false, 0, 0, {{WM_MOUSEMOVE, 0, At(1, 1)}, {WM_MOUSEMOVE, 0, At(9, 9)}}, false},
        {"a key", "", true, 1, 0, {key}, true},
        {"the left button", "", true, 1, 0, {{WM_LBUTTONDOWN, MK_LBUTTON, 0}}, true},
        {"the right button", "", true, 1, 0, {{WM_RBUTTONDOWN, MK_RBUTTON, 0}}, true},
        {"the middle button", "", true, 1, 0, {{WM_MBUTTONDOWN, MK_MBUTTON, 0}}, true},
        {"Print Screen", "", true, 0, 0, {{WM_KEYDOWN, VK_SNAPSHOT, 0}}, false},
        {"a hot key", "", true, 0, 0, {{WM_KEYDOWN, 'M', 0}}, false},
        {"a hot key with left Control", "", true, 0, VK_LCONTROL, {{WM_KEYDOWN, 'M', 0}}, true},
        {"a hot key with right Control", "", true, 0, VK_RCONTROL, {{WM_KEYDOWN, 'M', 0}}, true},
        {"the first mouse position, twice", "", true, 0, 0, {{WM_MOUSEMOVE, 0, At(100, 100)}, {WM_MOUSEMOVE, 0, At(100, 100)}}, false},
        {"a 1-pixel move", "", true, 0, 0, {{WM_MOUSEMOVE, 0, At(100, 100)}, {WM_MOUSEMOVE, 0, At(101, 100)}}, true},
        {"a 1-pixel move down", "", true, 0, 0, {{WM_MOUSEMOVE, 0, At(100, 100)}, {WM_MOUSEMOVE, 0, At(100, 101)}}, true},
        {"a move off the left edge", "", true, 0, 0, {{WM_MOUSEMOVE, 0, At(0, 5)}, {WM_MOUSEMOVE, 0, At(-1, 5)}}, true},
        {"\"DisableOnMouseActivate\" 1: far moves", "", true, 1, 0, {{WM_MOUSEMOVE, 0, At(1, 1)}, {WM_MOUSEMOVE, 0, At(500, 400)}}, false},
        {"\"DisableOnMouseActivate\" 1: a button", "", true, 1, 0, {{WM_MOUSEMOVE, 0, At(1, 1)}, {WM_LBUTTONDOWN, MK_LBUTTON, 0}}, true},
        {"another program comes to the front", "", true, 1, 0, {{WM_ACTIVATEAPP, FALSE, 0}}, true},
        {"the screensaver comes to the front", "", true, 1, 0, {{WM_ACTIVATEAPP, TRUE, 0}}, false},
        {"SC_SCREENSAVE", "", true, 1, 0, {{WM_SYSCOMMAND, SC_SCREENSAVE, 0}}, false},
        {"SC_CLOSE", "", true, 1, 0, {{WM_SYSCOMMAND, SC_CLOSE, 0}}, false},
        {"the window is destroyed", "", true, 1, 0, {{WM_DESTROY, 0, 0}}, true},
        {"wallpaper: a key", "/w", true, 0, 0, {key}, false},
        {"wallpaper: buttons", "/w", true, 0, 0, {{WM_LBUTTONDOWN, 0, 0}, {WM_RBUTTONDOWN, 0, 0}, {WM_MBUTTONDOWN, 0, 0}}, false},
        {"wallpaper: mouse moves", "/w", true, 0, 0, {{WM_MOUSEMOVE, 0, At(1, 1)}, {WM_MOUSEMOVE, 0, At(9, 9)}}, false},
        {"wallpaper: another program comes to the front", "/w", true, 0, 0, {{WM_ACTIVATEAPP, FALSE, 0}}, false},
    };
    for (const auto& c : cases)
    {
        CInputTestApp app(c.commandLine);
        // Hot keys are registered in every case. The 'M' rows show that such a key closes only
        // with left or right Control held.
        app.RegisterHotKeys();
        // The wallpaper cases run with the wallpaper live. Their false results show that keys,
        // buttons, moves and deactivation are all ignored there.
        if (app.IsWallpaperMode())
            app.Wallpaper().SetLive(true);
        // Unarmed cases stand for the time before the first frame: nothing sent then closes, not
        // even a mouse move from (1,1) to (9,9).
        if (c.armed)
            app.Input().Arm();
        // 0 lets a move of a single pixel away from the first position close. 1 stops moves from
        // closing, even from (1,1) to (500,400), but a button or another program coming to the
        // front still closes.
        app.SetSetting("DisableOnMouseActivate", c.disableOnMouse);
        {
            // Kept in its own block so Control is released before the checks. A controlKey of 0
            // holds nothing.
            std::unique_ptr<CControlHeld> control = c.controlKey ? std::make_unique<CControlHeld>(c.controlKey) : nullptr;
            for (const SMessage& m : c.messages)
                app.Send(m.message, m.wParam, m.lParam);
        }
        // Both checks must agree: a closing message both leaves a close request and stops
        // rendering.
        EXPECT_EQ(c.closes, app.TakeCloseRequest()) << c.name;
        EXPECT_EQ(c.closes, !app.IsRenderingActive()) << c.name;
    }
}

// SC_SCREENSAVE and SC_CLOSE are answered with 0 rather than acted on. WM_SETCURSOR is answered
// with TRUE, which ends default cursor handling, and no WM_CLOSE reaches the thread's queue.
TEST_F(ScreensaverMessages, SwallowedSystemCommandsAnswerZeroAndTheCursorStaysHidden)
{
    CInputTestApp app;
    EXPECT_EQ(0, app.Send(WM_SYSCOMMAND, SC_SCREENSAVE));
    EXPECT_EQ(0, app.Send(WM_SYSCOMMAND, SC_CLOSE));
    EXPECT_EQ(TRUE, app.Send(WM_SETCURSOR));
    EXPECT_FALSE(TakeThreadMessage(WM_CLOSE));
}

// Moves before Arm are not kept. (10,10) is ignored, the first armed move to (20,20) becomes the
// reference, a repeat of it does not close, and a return to (10,10) does.
TEST_F(ScreensaverMessages, FirstMousePositionIsTakenOnlyOnceInputIsArmed)
{
    CInputTestApp app;
    app.SetSetting("DisableOnMouseActivate", 0);
    app.Send(WM_MOUSEMOVE, 0, At(10, 10));
    app.Input().Arm();
    app.Send(WM_MOUSEMOVE, 0, At(20, 20));
    EXPECT_FALSE(app.TakeCloseRequest()) << "the first position after arming is the reference";
    app.Send(WM_MOUSEMOVE, 0, At(20, 20));
    EXPECT_FALSE(app.TakeCloseRequest());
    app.Send(WM_MOUSEMOVE, 0, At(10, 10));
    EXPECT_TRUE(app.TakeCloseRequest());
}

// 'S' sets the open-settings-after-run flag even before input is armed, but it closes only after
// Arm.
TEST_F(ScreensaverMessages, HotKeysWorkBeforeTheFirstFrame)
{
    CInputTestApp app;
    app.RegisterHotKeys();
    app.Send(WM_KEYDOWN, 'S');
    EXPECT_TRUE(app.IsOpenSettingsAfterRun()) << "S acts before the first frame";
    EXPECT_FALSE(app.TakeCloseRequest()) << "but closes only once input is armed";
    app.Input().Arm();
    app.Send(WM_KEYDOWN, 'S');
    EXPECT_TRUE(app.TakeCloseRequest());
}

// With false as the constructor's second argument, armed key, button and deactivation messages
// neither leave a close request nor stop rendering.
TEST_F(ScreensaverMessages, WithoutADeviceNothingCloses)
{
    CInputTestApp app("", false);
    app.Input().Arm();
    // Each goes with zero wParam and lParam. For WM_ACTIVATEAPP, a zero wParam means another
    // program became active.
    for (const UINT message : {UINT(WM_KEYDOWN), UINT(WM_LBUTTONDOWN), UINT(WM_ACTIVATEAPP)})
        app.Send(message);
    EXPECT_FALSE(app.TakeCloseRequest());
    EXPECT_TRUE(app.IsRenderingActive());
}

// With the DWM wallpaper flag set, the live wallpaper ignores key, button and deactivation
// messages. Only WM_DESTROY of its window leaves a close request.
TEST_F(ScreensaverMessages, WallpaperBehindTheDesktopIconsClosesOnlyWhenItsWindowIsDestroyed)
{
    CInputTestApp app("/w");
    app.Wallpaper().SetLive(true);
    app.Windows().SetDwmWallpaper(true);
    app.Input().Arm();
    for (const UINT message : {UINT(WM_KEYDOWN), UINT(WM_LBUTTONDOWN), UINT(WM_ACTIVATEAPP)})
        app.Send(message);
    EXPECT_FALSE(app.TakeCloseRequest());
    app.Send(WM_DESTROY);
    EXPECT_TRUE(app.TakeCloseRequest());
}

// Command 1005 is answered with 0 and posts no WM_CLOSE. Command 1001 stops rendering and posts
// WM_CLOSE to the thread's queue.
TEST_F(ScreensaverMessages, TrayExitCommandEndsTheWallpaper)
{
    CInputTestApp app("/w");
    app.Wallpaper().SetLive(true);
    EXPECT_EQ(0, app.Send(WM_COMMAND, MAKEWPARAM(1005, 0)));
    // Checked before the second command, so a WM_CLOSE from the first one cannot be counted as the
    // exit's.
    EXPECT_FALSE(TakeThreadMessage(WM_CLOSE));
    EXPECT_EQ(0, app.Send(WM_COMMAND, MAKEWPARAM(1001, 0)));
    EXPECT_FALSE(app.IsRenderingActive());
    // The exit goes to the main window, which this test has none of: the thread's queue.
    EXPECT_TRUE(TakeThreadMessage(WM_CLOSE));
}

// A visible window of a known class, with a title that should not be logged, is brought to the
// front. The app is then told it lost activation, and the log must name the class and leave out
// the title.
TEST_F(ScreensaverMessages, SwitchingToAnotherProgramLogsItsWindowClassNotItsTitle)
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "MessagesTestMailClient";
    RegisterClassA(&windowClass);
    const HWND other = CreateWindowA("MessagesTestMailClient", "Re: the secret plan", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                     0, 0, 100, 100, nullptr, nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(nullptr, other);
    // The result is recorded before the app runs, so a refused foreground switch fails on its own
    // check rather than as a wrong log line.
    SetForegroundWindow(other);
    const bool inFront = GetForegroundWindow() == other;

    CInputTestApp app;
    // Started after the app is made, so the log holds what the deactivation wrote.
    const CLogCapture log;
    app.Send(WM_ACTIVATEAPP, FALSE);
    // Destroyed only after the message was handled, because the handler names the foreground
    // window it finds at that moment.
    DestroyWindow(other);
    EXPECT_TRUE(app.TakeCloseRequest());
    EXPECT_TRUE(inFront);
    EXPECT_TRUE(log.Contains("WM_ACTIVATE received. New foreground window: MessagesTestMailClient\n")) << log.Text();
    EXPECT_FALSE(log.Contains("secret plan")) << log.Text();
}

// Runs once as a screensaver and once as a wallpaper. The registered reload message must match the
// app's, and sending it must reread the settings.
TEST_F(ScreensaverMessages, ReloadMessageReadsTheSettingsAgainInEveryMode)
{
    for (const char* commandLine : {"", "/w"})
    {
        CInputTestApp app(commandLine);
        // Only the wallpaper run is made live; the plain run gets false.
        app.Wallpaper().SetLive(app.IsWallpaperMode());
        ASSERT_EQ(RegisterWindowMessageA("BrightmoorReloadRegInfoMessage"), app.GetReloadSettingsMessage());
        // Written after the app has read its settings, so 65 can only come from the reread.
        ASSERT_EQ(S_OK, RegistryWriteString(HKEY_LOCAL_MACHINE, kProductKey, "GammaControl", "2: 65", RegistryView::Force64));
        const CLogCapture log;
        app.Send(app.GetReloadSettingsMessage());
        EXPECT_TRUE(log.Contains("Reading m_Settings\n")) << commandLine;
        EXPECT_EQ(65, app.Settings().GetInt("GammaControl")) << commandLine;
    }
}

TEST_F(ScreensaverMessages, FreeFlyCameraKeepsItsKeysAndDebugKeysSwitchCameras)
{
    CInputTestApp app;
    app.Input().Arm();
    Scene& scene = app.MakeMainScene();
    Camera* const firstCamera = static_cast<Camera*>(scene.AddObject(std::make_unique<Camera>("Camera01")));
    ASSERT_NE(nullptr, firstCamera);

    // Only key-downs of debug keys are handled. A key-up of F1 and the letter 'A' return false. F1
    // returns true and selects Camera01, and F2 switches to the free-fly camera named
    // "ControlledCamera".
    EXPECT_FALSE(app.OnDebugKey(nullptr, WM_KEYUP, VK_F1, 0));
    EXPECT_FALSE(app.OnDebugKey(nullptr, WM_KEYDOWN, 'A', 0));
    EXPECT_TRUE(app.OnDebugKey(nullptr, WM_KEYDOWN, VK_F1, 0));
    EXPECT_EQ(firstCamera, scene.GetCurrentCamera());
    EXPECT_TRUE(app.OnDebugKey(nullptr, WM_KEYDOWN, VK_F2, 0));
    Camera* const freeFly = scene.GetCurrentCamera();
    ASSERT_NE(nullptr, freeFly);
    EXPECT_EQ("ControlledCamera", freeFly->GetName());
    static_cast<CControlledCamera*>(freeFly)->SetSaveStates(false);

    // A key the free-fly camera moves with does not close; another does.
    app.Send(WM_KEYDOWN, VK_UP);
    // The up arrow is kept by the free-fly camera and does not close; space is not kept, so it
    // closes.
    EXPECT_FALSE(app.TakeCloseRequest());
    app.Send(WM_KEYDOWN, VK_SPACE);
    EXPECT_TRUE(app.TakeCloseRequest());

    // The scene's pointer is cleared before the singleton camera is destroyed, so the scene is not
    // left holding a destroyed camera.
    scene.SetCurrentCamera(nullptr);
    CControlledCamera::DestroyInstance();
}

// WM_USER with wParam 1 silences every sound: volume 0, and the fake buffer at -10000,
// DirectSound's minimum in hundredths of a decibel. wParam 0 gives back the sound's own 50, and
// neither message closes.
TEST_F(ScreensaverMessages, UserMessageSilencesTheSoundsAndGivesThemTheirVolumeBack)
{
    // A short silent wave file for the sound to read.
    CTestFolder folder("ScreensaverMessagesSound");
    const std::string path = FullPathOf(folder.WriteFile("drop.wav", MakeSilentWave(44100, 8820)));

    // Installed before the app, so the sound set-up makes its buffers on the fake device.
    // Buffer(0) is the one sound's buffer.
    CFakeDirectSound device;
    device.Install();
    CSoundTestWindow window;
    {
        // Kept in a block so the app is gone before DirectSound is released and the singletons are
        // reset.
        CInputTestApp app;
        app.SetSetting("SoundsVolumePercentage", 50);
        app.SetSetting("MusicVolumePercentage", 70);
        app.Sounds().SetUp(window, nullptr);
        ASSERT_TRUE(app.Sounds().IsSoundReady());
        ASSERT_NE(nullptr, app.Sounds().MusicPlayer());
        SoundObject& sound = *app.Sounds().CreateSound(0, path.c_str(), false, false);
        // 50 is the SoundsVolumePercentage set above, at the full share.
        ASSERT_EQ(50u, sound.GetVolume());

        app.Send(WM_USER, 1);
        EXPECT_EQ(0u, sound.GetVolume());
        EXPECT_EQ(-10000, device.Buffer(0).Volume);
        app.Send(WM_USER, 0);
        EXPECT_EQ(50u, sound.GetVolume()) << "the sound's setting";
        EXPECT_FALSE(app.TakeCloseRequest());
        app.Sounds().DeleteAll();
    }
    // Released after the app, so the next test starts DirectSound and the singletons anew.
    ReleaseDirectSound();
    ResetSingletons();
}
