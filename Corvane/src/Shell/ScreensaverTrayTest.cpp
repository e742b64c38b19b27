// The live wallpaper's tray control in this process: the menu the right click opens, the menu's
// commands, the stop and start of both outputs (the composed window and the overlay on a desktop in
// memory), the restart, the autorun value, the settings program, the pause around a screensaver
// and the watch on the desktop picture.
#include "Engine/D3DApplication/DesktopWallpaper.h"
#include "Engine/Shell/TrayMenu.h"
#include "Engine/Utils/SystemHelpers.h"
#include "FakeDesktopSystem.h"
#include "FakeDirect3D.h"
#include "InputTestApp.h"
#include "Engine/Sound/DirectSound.h"
#include "Engine/Utils/Singleton.h"
#include "FakeDirectSound.h"
#include "LogCapture.h"
#include "ScopedUserText.h"
#include "TrayMenuProbe.h"

#include <gtest/gtest.h>

using namespace InputTest;

namespace
{
// The per-user Run key that the autorun toggle writes; kAutorunValue is the value name the tests
// read back.
constexpr char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kAutorunValue[] = "BrightmoorAnimatedWallpaper";
constexpr char kDesktopKey[] = "Control Panel\\Desktop";
constexpr char kUserPicture[] = "C:\\users\\root\\Pictures\\garden.jpg";
// Both flags together: a menu line counts as greyed only when both are set, and as not greyed when
// the masked state is 0.
constexpr UINT kGreyed = MF_GRAYED | MF_DISABLED;

// A base of its own so that the fake desktop, listed first among CTrayTestApp's bases, is built
// before CInputTestApp and destroyed after it. The application is handed a reference to it in the
// constructor.
struct SDesktop
{
    CFakeDesktopSystem Desktop;
};

// The wallpaper with its output live, on a desktop in memory; the tray's shell calls recorded.
class CTrayTestApp : public SDesktop, public CInputTestApp
{
public:
    // "/w" runs the application as the wallpaper, the same switch the restart and autorun commands
    // carry.
    CTrayTestApp() : CInputTestApp("/w")
    {
        Wallpaper().SetDesktopSystem(Desktop);
        // The output is marked live, since SetUpWallpaperOutput does nothing for an output that is
        // not live.
        Wallpaper().SetLive(true);
        // The notify calls the tray icon makes go to this function. It keeps a copy of each call's
        // data, because data points at the caller's structure, and reports success.
        WallpaperControl().TrayIcon().SetNotifyFunction([this](DWORD message, NOTIFYICONDATAA* data) {
            Notified.push_back({message, *data});
            return TRUE;
        });
    }

    // The composed desktop: the window behind the icons.
    void UseComposedWindow() { Windows().SetDwmWallpaper(true); }
    // The overlay output, running: the key picture and colour on the desktop, composition off.
    void UseOverlayOutput()
    {
        // The fake accepts the YUY2 overlay format so that the overlay renderer can be made.
        // Composition starts on so that SwitchCompositionOff has something to switch off, which
        // the overlay test asserts.
        Desktop.DirectDraw.AcceptOverlayFormat("YUY2");
        Desktop.bComposition = true;
        auto output = std::make_unique<DesktopWallpaper>(Desktop, "");
        EXPECT_EQ(S_OK, output->CreateOverlayRenderer(16, 8));
        output->SetDesktopWallpaper();
        output->SetDesktopBackgroundColor();
        output->SwitchCompositionOff();
        // The application takes the output over. Tests that use it give the desktop back through
        // it before they end.
        Wallpaper().SetOutput(std::move(output));
    }
    // A menu command reaches the window procedure as a WM_COMMAND message carrying the command.
    void Command(WORD command) { Send(WM_COMMAND, command); }
    // True only when a NIM_MODIFY call carried balloon text (NIF_INFO) equal to text, compared
    // exactly and with case. An add or a refresh without a balloon does not count.
    bool HasBalloon(const char* text) const
    {
        for (const auto& call : Notified)
        {
            if (call.first == NIM_MODIFY && (call.second.uFlags & NIF_INFO) && lstrcmpA(call.second.szInfo, text) == 0)
                return true;
        }
        return false;
    }

    // Every notify call in order, with its message and a copy of its data. For example, [0] is the
    // add and [1] is the refresh after TaskbarCreated.
    std::vector<std::pair<DWORD, NOTIFYICONDATAA>> Notified;
};

// Sound set up on a scripted DirectSound device, given back at the end (made before the
// application, so that it outlives it).
struct CScriptedSound
{
    CScriptedSound() { Device.Install(); }
    ~CScriptedSound()
    {
        // DirectSound and the singletons are given back so that the next test builds its sound
        // afresh.
        ReleaseDirectSound();
        ResetSingletons();
    }
    CFakeDirectSound Device;
};

class ScreensaverTray : public ::testing::Test
{
protected:
    // The product key under HKEY_LOCAL_MACHINE is deleted before and after each test, so that
    // nothing one test leaves there reaches the next.
    ScreensaverTray() { RegDeleteTreeA(HKEY_LOCAL_MACHINE, kProductKey); }
    ~ScreensaverTray() override { RegDeleteTreeA(HKEY_LOCAL_MACHINE, kProductKey); }

    // Given nullptr, so each test starts with no autorun value written.
    const CScopedUserText m_Autorun{kRunKey, kAutorunValue, nullptr};
};
}  // namespace

TEST_F(ScreensaverTray, RightClickShowsTheMenuOfTheCurrentState)
{
    // Both states in turn, each on a fresh application, so that the greyed lines are checked
    // against each.
    for (const bool running : {true, false})
    {
        CTrayTestApp app;
        app.SetRenderingActive(running);
        app.WallpaperControl().SetRunAtStartup(true);
        CTrayMenuProbe probe;
        // The right button's release, sent as lParam, is answered with 0 and records the probe's
        // window as the one the menu's commands go to.
        EXPECT_EQ(0, app.HandleMessage(probe.Window(), 2024, 0, WM_RBUTTONUP));
        EXPECT_EQ(probe.Window(), app.WallpaperControl().GetTrayCommandWindow());
        // The menu runs on its own thread; waiting for it keeps the reads below from racing its
        // creation.
        ASSERT_TRUE(probe.WaitForMenu());
        // A settings reload while the menu is open does not reach it: it shows what was taken.
        app.SetSetting("SoundsInWallpaper", 1);

        const std::vector<CTrayMenuProbe::SLine> lines = probe.Lines();
        // Thirteen lines: the separators read as empty texts, at 2, 4, 7, 9 and 11.
        ASSERT_EQ(13u, lines.size());
        const std::vector<std::string> texts = {"Start", "Stop", "", "Restart", "", "Enable sounds", "Enable music", "",
                                                "Settings...", "", "Run at Windows startup", "", "Exit"};
        for (size_t i = 0; i < texts.size(); ++i)
            EXPECT_EQ(texts[i], lines[i].strText) << i;
        // Start is greyed exactly while running and Stop exactly while stopped, so only one of the
        // two can be chosen.
        EXPECT_EQ(running ? kGreyed : 0u, lines[0].state & kGreyed) << "Start while running: " << running;
        EXPECT_EQ(running ? 0u : kGreyed, lines[1].state & kGreyed) << "Stop while running: " << running;
        EXPECT_EQ(0u, lines[5].state & MF_CHECKED) << "sounds were off when the menu opened";
        // Checked because SetRunAtStartup(true) came before the right click.
        EXPECT_NE(0u, lines[10].state & MF_CHECKED);

        probe.Dismiss();
        // Dismissing without a choice reports command 0. The variable starts at 0xFFFF so that a
        // wait that never writes it fails the check.
        WORD command = 0xFFFF;
        ASSERT_TRUE(probe.WaitForCommand(command));
        EXPECT_EQ(0, command);
    }
}

TEST_F(ScreensaverTray, OtherMouseEventsAndTheNewTaskbar)
{
    CTrayTestApp app;
    // Adding the icon is the first recorded call, with the wallpaper title as its tip.
    app.WallpaperControl().AddTrayIcon(app.Windows().GetMainWindow(), app.Identity().strWallpaperTitle);
    ASSERT_EQ(1u, app.Notified.size());
    EXPECT_EQ(static_cast<DWORD>(NIM_ADD), app.Notified[0].first);
    EXPECT_STREQ("InputTest 3D Animated Wallpaper", app.Notified[0].second.szTip);

    // A left-button release is answered with 0 too, but the command window stays unset.
    EXPECT_EQ(0, app.Send(2024, 0, WM_LBUTTONUP));
    EXPECT_EQ(nullptr, app.WallpaperControl().GetTrayCommandWindow()) << "only the right button opens the menu";
    // The broadcast's number is fetched by name. The icon answers it with a refresh (NIM_MODIFY),
    // and HandleWallpaperMessage still returns false, leaving the message to the rest of the
    // window procedure.
    app.Send(RegisterWindowMessageA("TaskbarCreated"));
    ASSERT_EQ(2u, app.Notified.size());
    EXPECT_EQ(static_cast<DWORD>(NIM_MODIFY), app.Notified[1].first);
    EXPECT_EQ(15u, app.Notified[1].second.uID);
}

TEST_F(ScreensaverTray, StopAndStartTheComposedWindow)
{
    // Each case gives the composition state at the start, the log line expected and whether the
    // start must restart instead of resuming.
    struct Case
    {
        bool composition;
        const char* logged;
        bool restarts;
    } const cases[] = {
        {true, "Start wallpaper: composition Enabled", false},
        {false, "Start wallpaper: composition Disabled", true},
    };
    for (const Case& c : cases)
    {
        CTrayTestApp app;
        // The composed window with composition on: the stop hides the window rather than giving an
        // overlay's desktop back.
        app.UseComposedWindow();
        app.Desktop.bComposition = true;
        app.Command(kTrayCommandStop);
        EXPECT_FALSE(app.IsRenderingActive());
        EXPECT_TRUE(!app.IsRenderingActive());

        // Composition changes only between stop and start. In the second case it is off, so
        // StartWallpaper logs "Disabled" and calls RestartWallpaper, which requests the close and
        // leaves rendering inactive.
        app.Desktop.bComposition = c.composition;
        // The capture starts after the stop, so only the start's lines are checked.
        const CLogCapture log;
        app.Command(kTrayCommandStart);
        EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
        EXPECT_EQ(c.restarts, log.Contains("Restarting ")) << log.Text();
        EXPECT_EQ(!c.restarts, app.IsRenderingActive());
        EXPECT_EQ(c.restarts, app.TakeCloseRequest());
    }
}

TEST_F(ScreensaverTray, StartAfterTheDesktopResolutionChangedRestarts)
{
    CFakeDirect3D d3d;
    // One adapter with a single 1024x768 mode. After the stop its desktop reads 1280x1024, so
    // IsDisplayModeChanged reports a change and the start restarts even though composition is on.
    d3d.AddAdapter("Adapter", "\\\\.\\DISPLAY1").AddMode(1024, 768, D3DFMT_X8R8G8B8);
    CTrayTestApp app;
    app.Devices().AttachDirect3D(&d3d);
    ASSERT_EQ(S_OK, app.EnumerateDevices());
    app.UseComposedWindow();
    app.Desktop.bComposition = true;
    app.Command(kTrayCommandStop);
    d3d.Adapter(0).Desktop = {1280, 1024, 60, D3DFMT_X8R8G8B8};

    const CLogCapture log;
    app.Command(kTrayCommandStart);
    EXPECT_TRUE(log.Contains("Restarting ")) << log.Text();
    EXPECT_TRUE(app.TakeCloseRequest());
    app.Devices().ReleaseDirect3D();
}

TEST_F(ScreensaverTray, StopGivesTheOverlaysDesktopBackAndStartReplacesItAgain)
{
    CTrayTestApp app;
    app.UseOverlayOutput();
    // Before the stop, the key picture the output set is the desktop's picture and composition is
    // off.
    const std::string keyPicture = app.Wallpaper().GetOutput()->GetKeyPicturePath();
    ASSERT_EQ(keyPicture, app.Desktop.strWallpaper);
    ASSERT_FALSE(app.Desktop.bComposition);

    // The stop puts kUserPicture back and switches composition on again, through
    // RestoreDesktopWallpaper and RestoreComposition.
    app.Command(kTrayCommandStop);
    EXPECT_FALSE(app.IsRenderingActive());
    EXPECT_EQ(kUserPicture, app.Desktop.strWallpaper);
    EXPECT_TRUE(app.Desktop.bComposition) << "the stop switches composition back on";

    // Not the composed window and no mode change, so the start resumes in place: the key picture,
    // the key colour and composition off all come back.
    app.Command(kTrayCommandStart);
    EXPECT_TRUE(app.IsRenderingActive());
    EXPECT_EQ(keyPicture, app.Desktop.strWallpaper);
    EXPECT_EQ(kDesktopColorKey, app.Desktop.BackgroundColor);
    EXPECT_FALSE(app.Desktop.bComposition);
    EXPECT_FALSE(app.TakeCloseRequest());
    // The desktop is given back through the output before the application goes.
    app.Wallpaper().GetOutput()->RestoreDesktopWallpaper();
}

TEST_F(ScreensaverTray, RestartStartsTheProgramAgainAndCloses)
{
    // The quoted module path and the wallpaper switch, the same text BuildAutorunCommand gives.
    const std::string command = "\"" + GetModulePath() + "\" /w";
    {
        CTrayTestApp app;
        EXPECT_EQ(command, app.WallpaperControl().BuildAutorunCommand());
        const CLogCapture log;
        app.Command(kTrayCommandRestart);
        // One start, not waited for (0 ms), with no call to OpenProgram because the start
        // succeeded.
        ASSERT_EQ(1u, app.ShellSystem.Starts.size());
        EXPECT_EQ(command, app.ShellSystem.Starts[0].commandLine);
        EXPECT_EQ(0u, app.ShellSystem.Starts[0].waitMilliseconds);
        EXPECT_TRUE(log.Contains("Restarting " + command + " ... succeeded\n")) << log.Text();
        EXPECT_TRUE(app.ShellSystem.Programs.empty());
        // RestartWallpaper ends in CloseRenderer whether or not the new process started.
        EXPECT_TRUE(app.TakeCloseRequest());
    }
    {
        // The shell is given the program and its switch apart.
        CTrayTestApp app;
        // The fake's start is made to fail: the failure is logged, and OpenProgram then gets the
        // path and the switch as two arguments.
        app.ShellSystem.bStartWorks = false;
        const CLogCapture log;
        app.Command(kTrayCommandRestart);
        EXPECT_TRUE(log.Contains("Restarting " + command + " ... failed (2)\n")) << log.Text();
        ASSERT_EQ(1u, app.ShellSystem.Programs.size());
        EXPECT_EQ(GetModulePath(), app.ShellSystem.Programs[0].first);
        EXPECT_EQ("/w", app.ShellSystem.Programs[0].second);
        EXPECT_TRUE(app.TakeCloseRequest()) << "closes all the same";
    }
}

TEST_F(ScreensaverTray, ExitAndSettings)
{
    CTrayTestApp app;
    const CLogCapture log;
    // The settings program starts quoted with the /c switch. Its name keeps the blanks of the full
    // product name, because FindSettingsProgram found no underscored file in the system folder, or
    // C: did not read as NTFS.
    app.Command(kTrayCommandSettings);
    ASSERT_EQ(1u, app.ShellSystem.Starts.size());
    const std::string& started = app.ShellSystem.Starts[0].commandLine;
    EXPECT_EQ("InputTest 3D Screensaver.scr\" /c", started.substr(started.find_last_of('\\') + 1));
    EXPECT_EQ('"', started.front());
    EXPECT_EQ(0u, app.ShellSystem.Starts[0].waitMilliseconds) << "not waited for";
    EXPECT_TRUE(log.Contains("Opening settings window: " + started + " ... succeeded")) << log.Text();
    // Opening settings leaves the wallpaper running; only Exit asks to close.
    EXPECT_FALSE(app.TakeCloseRequest());

    app.Command(kTrayCommandExit);
    EXPECT_TRUE(app.TakeCloseRequest());
}

TEST_F(ScreensaverTray, RunAtStartupWritesTheCommandAndEmptiesIt)
{
    CTrayTestApp app;
    const std::string command = app.WallpaperControl().BuildAutorunCommand();
    // The first toggle writes exactly the autorun command under kAutorunValue.
    app.Command(kTrayCommandRunAtStartup);
    std::string value;
    ASSERT_TRUE(ReadUserText(kRunKey, kAutorunValue, value));
    EXPECT_EQ(command, value);
    EXPECT_TRUE(app.WallpaperControl().GetRunAtStartup());

    app.Command(kTrayCommandRunAtStartup);
    // Preset to "unread", so an empty result proves the read overwrote it.
    value = "unread";
    ASSERT_TRUE(ReadUserText(kRunKey, kAutorunValue, value)) << "emptied, not deleted";
    EXPECT_EQ("", value);
    EXPECT_FALSE(app.WallpaperControl().GetRunAtStartup());
}

TEST_F(ScreensaverTray, RunAtStartupIsReadIgnoringCase)
{
    CTrayTestApp app;
    std::string upper = app.WallpaperControl().BuildAutorunCommand();
    for (char& c : upper)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    // Each case gives the Run value (nullptr writes none), the flag before reading and the flag
    // after. Traced: the own command in upper case turns false into true, so the comparison
    // ignores case. An empty value or another program's command gives false. With no value, the
    // flag stays as it was, true or false.
    const struct
    {
        const char* value;
        bool before;
        bool expected;
    } cases[] = {
        {upper.c_str(), false, true},
        {"", true, false},
        {"\"C:\\Program Files\\Other\\other.exe\" /w", true, false},
        {nullptr, true, true},
        {nullptr, false, false},
    };
    for (const auto& c : cases)
    {
        WriteUserText(kRunKey, kAutorunValue, c.value);
        // The flag is set before each read so that the no-value cases show it is left untouched.
        app.WallpaperControl().SetRunAtStartup(c.before);
        app.WallpaperControl().ReadAutorunValue();
        EXPECT_EQ(c.expected, app.WallpaperControl().GetRunAtStartup()) << (c.value ? c.value : "(none)") << " " << c.before;
    }
}

TEST_F(ScreensaverTray, AutorunSwitchWritesTheValueAtConstruction)
{
    {
        // "/w /a" writes the autorun command during construction. The block ends this application
        // before the next is made.
        CInputTestApp app("/w /a");
        std::string value;
        ASSERT_TRUE(ReadUserText(kRunKey, kAutorunValue, value));
        EXPECT_EQ(app.WallpaperControl().BuildAutorunCommand(), value);
        EXPECT_FALSE(app.WallpaperControl().GetRunAtStartup()) << "the construction clears the choice again";
    }
    // With the value removed, an application started with "/a" alone writes nothing, so
    // ReadUserText fails.
    WriteUserText(kRunKey, kAutorunValue, nullptr);
    const CInputTestApp screensaver("/a");
    std::string value;
    EXPECT_FALSE(ReadUserText(kRunKey, kAutorunValue, value)) << "only with the wallpaper switch";
}

TEST_F(ScreensaverTray, NewDesktopPictureStopsTheOutputAnotherDesktopValueDoesNot)
{
    const CScopedUserText picture(kDesktopKey, "WallPaper", kUserPicture);
    const CScopedUserText timeout(kDesktopKey, "ScreenSaveTimeOut", "600");
    CTrayTestApp app;
    app.UseComposedWindow();
    // The watch starts after both desktop values are in place and before the writes below that it
    // must tell apart.
    app.WallpaperControl().WatchDesktopWallpaper();

    // Another value under the desktop key, followed by the desktop-picture notification: it is
    // answered with 0, but HasDesktopWallpaperChanged finds the same picture, so rendering goes
    // on.
    WriteUserText(kDesktopKey, "ScreenSaveTimeOut", "900");
    Sleep(200);
    EXPECT_EQ(0, app.Send(WM_SETTINGCHANGE, SPI_SETDESKWALLPAPER));
    EXPECT_TRUE(app.IsRenderingActive()) << "another value of the desktop key";

    // A new WallPaper value: StopWallpaper runs and the stopped balloon is shown through a
    // NIM_MODIFY with NIF_INFO.
    WriteUserText(kDesktopKey, "WallPaper", "C:\\users\\root\\Pictures\\lilies.jpg");
    Sleep(200);
    EXPECT_EQ(0, app.Send(WM_SETTINGCHANGE, SPI_SETDESKWALLPAPER));
    EXPECT_FALSE(app.IsRenderingActive());
    EXPECT_TRUE(app.HasBalloon("Wallpaper has been stopped."));
}

// The sounds wanted in the wallpaper fall silent with a stop (and with a pause, below) and come
// back with the start; the shell unmutes only what it muted.
TEST_F(ScreensaverTray, StopSilencesOnlyTheWantedSounds)
{
    const CScriptedSound sound;
    CTrayTestApp app;
    app.UseComposedWindow();
    app.Desktop.bComposition = true;
    app.InitSounds();
    ASSERT_TRUE(app.Sounds().IsSoundReady());
    // With SoundsInWallpaper at 1, the stop's MuteForWallpaperPause mutes the sounds and marks
    // them muted by the shell; the start unmutes exactly those.
    app.SetSetting("SoundsInWallpaper", 1);
    app.Command(kTrayCommandStop);
    EXPECT_TRUE(app.Sounds().IsSoundsMutedByShell());
    app.Command(kTrayCommandStart);
    EXPECT_FALSE(app.Sounds().IsSoundsMutedByShell());

    // With the setting at 0, the stop has nothing to mute, so nothing is marked and the start has
    // nothing to unmute.
    app.SetSetting("SoundsInWallpaper", 0);
    app.Command(kTrayCommandStop);
    EXPECT_FALSE(app.Sounds().IsSoundsMutedByShell());
    app.Command(kTrayCommandStart);
    EXPECT_FALSE(app.Sounds().IsSoundsMutedByShell());
}

TEST_F(ScreensaverTray, ScreensaverPausesTheWallpaperUntilItsMutexIsGone)
{
    const CScriptedSound sound;
    CTrayTestApp app;
    // The instance is acquired first: the pause event opened by name below must already exist, or
    // the ASSERT fails.
    ASSERT_TRUE(app.Instance().Acquire(true));
    app.SetSetting("SoundsInWallpaper", 1);
    app.InitSounds();
    ASSERT_TRUE(app.Sounds().IsSoundReady());
    const CLogCapture log;
    // An idle pass with no request made leaves rendering on.
    app.OnIdle();

    // A starting screensaver: its mutex, then the wallpaper's pause event.
    const HANDLE screensaver = CreateMutexA(nullptr, TRUE, "Brightmoor Screensaver mutex");
    const HANDLE pause = OpenEventA(EVENT_MODIFY_STATE, FALSE, "Brightmoor Animated Wallpaper pause event");
    ASSERT_NE(nullptr, pause);
    SetEvent(pause);
    CloseHandle(pause);
    // The wait of a little over a second lets the next idle pass run a pause check. The set event
    // finds rendering active, so the check pauses, mutes the wanted sounds and logs.
    Sleep(1100);
    app.OnIdle();
    EXPECT_FALSE(app.IsRenderingActive());
    EXPECT_TRUE(app.Sounds().IsSoundsMutedByShell());
    EXPECT_TRUE(log.Contains("Wallpaper paused while a screensaver runs")) << log.Text();

    // The screensaver's mutex is still held, so IsScreensaverRunning keeps the pause in place.
    Sleep(1100);
    app.OnIdle();
    EXPECT_FALSE(app.IsRenderingActive()) << "the screensaver still runs";

    // With the mutex released and closed, the next check resumes: the clock restarts from now, the
    // shell's mute is lifted and "Wallpaper resumed" is logged.
    ReleaseMutex(screensaver);
    CloseHandle(screensaver);
    Sleep(1100);
    app.OnIdle();
    EXPECT_TRUE(app.IsRenderingActive());
    EXPECT_FALSE(app.Sounds().IsSoundsMutedByShell());
    EXPECT_TRUE(log.Contains("Wallpaper resumed")) << log.Text();
    // The events made by the acquire are closed before the application goes.
    app.Instance().CloseEvents();
}
