// Runs the renderer as the animated wallpaper on the composed desktop (the desktop shell stand-in
// and the Windows 10 version) and drives it as its tray icon does: the menu a right click opens,
// the menu's commands (stop, start, restart, the autorun value, the settings program, exit), a
// second wallpaper start, a screensaver running over it and a new desktop picture. Where sound is
// heard, the renderer's ALSA set-up (that of the test run) writes what it plays into a raw PCM file.
#include "ComposedDesktop.h"
#include "DesktopShellProcess.h"
#include "RendererProcess.h"
#include "RunLogFolder.h"
#include "SoundCapture.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>

using namespace RendererTest;

namespace
{
constexpr char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kAutorunValue[] = "BrightmoorAnimatedWallpaper";
constexpr char kDesktopKey[] = "Control Panel\\Desktop";
constexpr UINT kTrayCallbackMessage = 2024;
constexpr char kCaptureFile[] = "PondSoundCapture.raw";
// Full scale is 32767: the pond's water plays far above this; a muted run is digital silence.
constexpr double kAudible = 300.0;
constexpr double kSilent = 2.0;

bool IsShown(HWND window)
{
    return (GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE) != 0;
}

// As the system tells the windows of a new desktop picture; a message with a text parameter is
// sent, never posted.
void SendSettingChange(HWND window)
{
    SendMessageTimeoutA(window, WM_SETTINGCHANGE, SPI_SETDESKWALLPAPER, 0, SMTO_NORMAL, 10000, nullptr);
}

void PostCommand(HWND window, WORD command)
{
    PostMessageA(window, WM_COMMAND, command, 0);
}

std::string RunValue()
{
    std::string value = "(none)";
    ReadUserText(kRunKey, kAutorunValue, value);
    return value;
}

std::string ProductText(const char* name)
{
    std::string text = "(none)";
    RegistryReadString(HKEY_LOCAL_MACHINE, kProductKey, name, text, RegistryView::Force64);
    return text;
}

// The loudest channel of what the renderer plays in the next seconds, after the given settling time.
double Listen(CSoundCapture& capture, DWORD settleMilliseconds = 700)
{
    Sleep(settleMilliseconds);
    capture.Mark();
    Sleep(2000);
    return capture.Measure().Loudest();
}

// A wallpaper renderer that another one started: found by its window, closed at the end.
class CTakenOverRenderer
{
public:
    explicit CTakenOverRenderer(HWND window)
    {
        DWORD id = 0;
        GetWindowThreadProcessId(window, &id);
        m_hProcess = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    }
    ~CTakenOverRenderer()
    {
        if (!m_hProcess)
            return;
        if (WaitForSingleObject(m_hProcess, 0) == WAIT_TIMEOUT)
        {
            TerminateProcess(m_hProcess, 1);
            WaitForSingleObject(m_hProcess, 5000);
        }
        CloseHandle(m_hProcess);
    }
    CTakenOverRenderer(const CTakenOverRenderer&) = delete;
    CTakenOverRenderer& operator=(const CTakenOverRenderer&) = delete;

    int CloseAndWait(HWND window) const
    {
        PostMessageA(window, WM_CLOSE, 0, 0);
        DWORD exitCode = static_cast<DWORD>(-1);
        if (!m_hProcess || WaitForSingleObject(m_hProcess, kRunLimitMilliseconds) != WAIT_OBJECT_0)
            return -1;
        GetExitCodeProcess(m_hProcess, &exitCode);
        return static_cast<int>(exitCode);
    }

private:
    HANDLE m_hProcess = nullptr;
};

// The tray's sound and music commands in the order given, each with the value it writes and
// whether the wallpaper is heard after it.
struct SSoundStep
{
    WORD command;
    const char* setting;
    const char* written;
    bool heard;
};
const SSoundStep kSoundSteps[] = {
    {1008, "SoundsInWallpaper", "2: 1", true},
    {1008, "SoundsInWallpaper", "2: 0", false},
    {1009, "MusicInWallpaper", "2: 1", true},
    {1009, "MusicInWallpaper", "2: 0", false},
};

// One wallpaper start that the sound commands' test and the menu's test look at: first the sound
// and music commands (heard while the output is on), then the menu, its commands and the desktop's
// values; the run ends on Exit. A start costs tens of seconds in software, so they share it. A step
// whose failure would have ended a test alone ends the run there.
struct SSoundAndMenuRun
{
    bool bShellStarted = false;
    bool bDrawn = false;
    double fLevelAtStart = 0.0;
    struct SStep
    {
        bool bWritten = false;
        std::string strValue;
        double fLevel = 0.0;
    };
    SStep Steps[std::size(kSoundSteps)];
    bool bMenuOpened = false;
    bool bMenuClosed = false;
    bool bStopHides = false;
    bool bStopRefreshes = false;
    std::string strShellRecord;
    bool bStartShows = false;
    bool bAutorunWritten = false;
    std::string strAutorunWritten;
    bool bAutorunRemoved = false;
    std::string strAutorunRemoved;
    bool bSettingsOpened = false;
    bool bRunningAfterSettings = false;
    bool bShownAfterAnotherValue = false;
    bool bPictureStops = false;
    bool bRunningAfterPicture = false;
    int nExitCode = -1;
    std::string strLog;
};

class WallpaperTrayRunTest : public ::testing::Test
{
protected:
    std::string Log() const { return ReadText(m_strFolder + "\\Pondwick Wallpaper.log"); }
    bool Logged(const std::string& line) const { return Log().find(line) != std::string::npos; }
    bool HasDrawn() const { return Logged("Total video memory used"); }
    // The lines of the latest instance that wrote the log: one that took over from a running one
    // writes on after its lines, one that started after it had gone starts the log anew.
    std::string LatestRun() const
    {
        const std::string log = Log();
        const size_t start = log.rfind("Pondwick 3D Animated Wallpaper 2.1 (");
        return start == std::string::npos ? std::string() : log.substr(start);
    }
    bool LatestHasDrawn() const { return LatestRun().find("Total video memory used") != std::string::npos; }

    // Starts the wallpaper and waits for its first frame behind the icons; null when it did not come.
    HWND StartWallpaper(const CRendererProcess& renderer) const
    {
        if (!WaitUntil([&] { return HasDrawn() || !renderer.IsRunning(); }) || !renderer.IsRunning())
            return nullptr;
        return FindComposedWallpaperWindow();
    }

    // Made by the first test that looks at it, with this test's shell, folder and values.
    const SSoundAndMenuRun& SoundAndMenuRun() const
    {
        if (!s_pSoundAndMenuRun)
            s_pSoundAndMenuRun = std::make_unique<SSoundAndMenuRun>(MakeSoundAndMenuRun());
        return *s_pSoundAndMenuRun;
    }
    static void TearDownTestSuite() { s_pSoundAndMenuRun.reset(); }

    const CRunLogFolder m_Run{"WallpaperTrayRun"};
    const std::string m_strFolder{m_Run.GetPath()};
    const CScopedRegistryText m_SoundOn{kProductKey, "DisableSound", nullptr};
    const CScopedRegistryText m_MusicOn{kProductKey, "DisableMusic", nullptr};
    const CScopedUserText m_Autorun{kRunKey, kAutorunValue, nullptr};
    const CScopedUserText m_Picture{kDesktopKey, "WallPaper", "C:\\users\\root\\Pictures\\garden.bmp"};
    const CScopedWindows10Renderer m_Windows10;
    const CDesktopShellProcess m_Shell{kDesktopShellFixturePath};

private:
    SSoundAndMenuRun MakeSoundAndMenuRun() const;
    // Each records what it saw; the menu's part says false when the run cannot go on.
    void PlaySoundCommands(HWND window, CSoundCapture& capture, SSoundAndMenuRun& run) const;
    bool DriveMenuAndDesktop(HWND window, const CRendererProcess& renderer, SSoundAndMenuRun& run) const;

    static std::unique_ptr<SSoundAndMenuRun> s_pSoundAndMenuRun;
};
std::unique_ptr<SSoundAndMenuRun> WallpaperTrayRunTest::s_pSoundAndMenuRun;

SSoundAndMenuRun WallpaperTrayRunTest::MakeSoundAndMenuRun() const
{
    SSoundAndMenuRun run;
    run.bShellStarted = m_Shell.IsStarted();
    if (!run.bShellStarted)
        return run;
    const CScopedRegistryText sounds(kProductKey, "SoundsInWallpaper", nullptr);
    const CScopedRegistryText music(kProductKey, "MusicInWallpaper", nullptr);
    CSoundCapture capture(kCaptureFile);
    const CRendererProcess renderer("/w", m_strFolder);
    const HWND window = StartWallpaper(renderer);
    run.bDrawn = window != nullptr;
    if (window)
    {
        PlaySoundCommands(window, capture, run);
        if (DriveMenuAndDesktop(window, renderer, run))
        {
            PostCommand(window, 1001);
            run.nExitCode = renderer.WaitForExit();
        }
    }
    run.strLog = Log();
    return run;
}

void WallpaperTrayRunTest::PlaySoundCommands(HWND window, CSoundCapture& capture, SSoundAndMenuRun& run) const
{
    // The sounds fade in over the first three seconds of the run.
    run.fLevelAtStart = Listen(capture, 4000);
    for (size_t i = 0; i < std::size(kSoundSteps); ++i)
    {
        const SSoundStep& step = kSoundSteps[i];
        PostCommand(window, step.command);
        run.Steps[i].bWritten = WaitUntil([&] { return ProductText(step.setting) == step.written; });
        run.Steps[i].strValue = ProductText(step.setting);
        run.Steps[i].fLevel = Listen(capture);
    }
}

bool WallpaperTrayRunTest::DriveMenuAndDesktop(HWND window, const CRendererProcess& renderer, SSoundAndMenuRun& run) const
{
    PostMessageA(window, kTrayCallbackMessage, 0, WM_RBUTTONUP);
    HWND menu = nullptr;
    run.bMenuOpened = WaitUntil([&] {
        menu = renderer.FindWindowOfClass("#32768");
        return menu && IsWindowVisible(menu);
    });
    if (!run.bMenuOpened)
        return false;
    PostMessageA(menu, WM_KEYDOWN, VK_ESCAPE, 0);
    run.bMenuClosed = WaitUntil([&] { return !IsWindow(menu) || !IsWindowVisible(menu); });

    PostCommand(window, 1003);
    run.bStopHides = WaitUntil([&] { return !IsShown(window); });
    run.bStopRefreshes = WaitUntil([&] { return m_Shell.Record() == "0x052C 13 0\n0x052C 13 1\n0x052C 13 1\n"; });
    run.strShellRecord = m_Shell.Record();
    PostCommand(window, 1002);
    run.bStartShows = WaitUntil([&] { return IsShown(window) && Logged("Start wallpaper: composition Enabled"); });

    const std::string autorun = "\"" + FullPath(kRendererPath) + "\" /w";
    PostCommand(window, 1006);
    run.bAutorunWritten = WaitUntil([&] { return RunValue() == autorun; });
    run.strAutorunWritten = RunValue();
    PostCommand(window, 1006);
    run.bAutorunRemoved = WaitUntil([&] { return RunValue().empty(); });
    run.strAutorunRemoved = RunValue();

    PostCommand(window, 1004);
    run.bSettingsOpened = WaitUntil([&] { return Logged("Pondwick 3D Screensaver.scr\" /c ... "); });
    run.bRunningAfterSettings = renderer.IsRunning();

    // The same run goes on to the desktop's values: another value leaves the output on, a new
    // desktop picture stops it.
    const CScopedUserText timeout(kDesktopKey, "ScreenSaveTimeOut", "600");
    WriteUserText(kDesktopKey, "ScreenSaveTimeOut", "900");
    SendSettingChange(window);
    Sleep(2000);
    run.bShownAfterAnotherValue = IsShown(window);
    WriteUserText(kDesktopKey, "WallPaper", "C:\\users\\root\\Pictures\\lilies.bmp");
    SendSettingChange(window);
    run.bPictureStops = WaitUntil([&] { return !IsShown(window); });
    run.bRunningAfterPicture = renderer.IsRunning();
    return true;
}
}  // namespace

// One start serves the menu, its commands and the desktop's values, after the sound commands' test's
// part; the run ends on Exit.
TEST_F(WallpaperTrayRunTest, RightClickMenuCommandsAndANewDesktopPictureStopTheOutputAndExitEndsIt)
{
    const SSoundAndMenuRun& run = SoundAndMenuRun();
    ASSERT_TRUE(run.bShellStarted);
    ASSERT_TRUE(run.bDrawn) << run.strLog;

    ASSERT_TRUE(run.bMenuOpened) << "the popup menu opens";
    EXPECT_TRUE(run.bMenuClosed) << "and closes on Escape";

    EXPECT_TRUE(run.bStopHides) << "Stop hides the window behind the icons";
    EXPECT_TRUE(run.bStopRefreshes) << "and refreshes the desktop:\n" << run.strShellRecord;
    EXPECT_TRUE(run.bStartShows) << run.strLog;

    EXPECT_TRUE(run.bAutorunWritten) << run.strAutorunWritten;
    EXPECT_TRUE(run.bAutorunRemoved) << run.strAutorunRemoved;

    EXPECT_TRUE(run.bSettingsOpened) << run.strLog;
    EXPECT_TRUE(run.bRunningAfterSettings);

    EXPECT_TRUE(run.bShownAfterAnotherValue) << "another desktop value";
    EXPECT_TRUE(run.bPictureStops) << "a new picture stops the output";
    EXPECT_TRUE(run.bRunningAfterPicture);

    EXPECT_EQ(0, run.nExitCode);
    EXPECT_TRUE(HasLinesInOrder(run.strLog, {"Opening settings window: \"", "Deleting resources completed"}));
}

TEST_F(WallpaperTrayRunTest, RestartStartsANewProcessThatTakesOver)
{
    ASSERT_TRUE(m_Shell.IsStarted());
    const CRendererProcess renderer("/w", m_strFolder);
    const HWND window = StartWallpaper(renderer);
    ASSERT_NE(nullptr, window) << Log();

    PostCommand(window, 1007);
    const std::string restarting = "Restarting \"" + FullPath(kRendererPath) + "\" /w ... succeeded";
    // The new process writes its lines once it holds the mutex.
    EXPECT_TRUE(WaitUntil([&] { return Logged(restarting) || !renderer.IsRunning(); })) << Log();
    // The new process asks this one to close and, when it is slow to go, ends it (9).
    const int exitCode = renderer.WaitForExit();
    EXPECT_TRUE(exitCode == 0 || exitCode == 9) << exitCode;

    HWND taken = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        taken = FindComposedWallpaperWindow();
        return taken && taken != window && LatestHasDrawn() && LatestRun().find("Restarting ") == std::string::npos;
    })) << "a new wallpaper process\n" << Log();
    const CTakenOverRenderer newRenderer(taken);
    EXPECT_EQ(0, newRenderer.CloseAndWait(taken));
}

TEST_F(WallpaperTrayRunTest, SecondWallpaperClosesTheFirst)
{
    ASSERT_TRUE(m_Shell.IsStarted());
    const CRendererProcess first("/w", m_strFolder);
    const HWND firstWindow = StartWallpaper(first);
    ASSERT_NE(nullptr, firstWindow) << Log();

    const CRendererProcess second("/w", m_strFolder);
    const int firstExit = first.WaitForExit();
    EXPECT_TRUE(firstExit == 0 || firstExit == 9) << firstExit;
    HWND window = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        window = FindComposedWallpaperWindow();
        return (window && window != firstWindow && LatestHasDrawn()) || !second.IsRunning();
    }));
    ASSERT_TRUE(second.IsRunning()) << Log();
    // The log goes on from the first's lines, which say why it ended.
    if (firstExit == 0)
    {
        EXPECT_TRUE(HasLinesInOrder(Log(), {"Another wallpaper started: this one ends",
                                            "Pondwick 3D Animated Wallpaper 2.1 ("}));
    }
    PostCommand(window, 1001);
    EXPECT_EQ(0, second.WaitForExit());
}

// The menu's test looks at the same run, after this part.
TEST_F(WallpaperTrayRunTest, SoundAndMusicCommandsWriteTheirSettingsAndAreHeard)
{
    const SSoundAndMenuRun& run = SoundAndMenuRun();
    ASSERT_TRUE(run.bShellStarted);
    ASSERT_TRUE(run.bDrawn) << run.strLog;
    EXPECT_LT(run.fLevelAtStart, kSilent) << "neither is wanted in the wallpaper yet";

    for (size_t i = 0; i < std::size(kSoundSteps); ++i)
    {
        const SSoundStep& step = kSoundSteps[i];
        EXPECT_TRUE(run.Steps[i].bWritten) << step.setting << " " << run.Steps[i].strValue;
        if (step.heard)
            EXPECT_GT(run.Steps[i].fLevel, kSilent) << step.setting << " " << step.written;
        else
            EXPECT_LT(run.Steps[i].fLevel, kSilent) << step.setting << " " << step.written;
    }
    EXPECT_EQ(0, run.nExitCode);
}

TEST_F(WallpaperTrayRunTest, ScreensaverPausesTheWallpaperAndItsEndResumesIt)
{
    ASSERT_TRUE(m_Shell.IsStarted());
    const CScopedRegistryText sounds(kProductKey, "SoundsInWallpaper", "2: 1");
    CSoundCapture capture(kCaptureFile);
    const CRendererProcess wallpaper("/w", m_strFolder);
    const HWND window = StartWallpaper(wallpaper);
    ASSERT_NE(nullptr, window) << Log();
    EXPECT_GT(Listen(capture, 4000), kAudible) << Log();

    {
        // Read by the screensaver at its start; the wallpaper read its settings before.
        const CScopedRegistryText quietSounds(kProductKey, "DisableSound", "2: 1");
        const CScopedRegistryText quietMusic(kProductKey, "DisableMusic", "2: 1");
        const CRendererProcess screensaver("", m_strFolder);
        EXPECT_TRUE(WaitUntil([&] { return Logged("Wallpaper paused while a screensaver runs"); })) << Log();
        EXPECT_LT(Listen(capture), kSilent) << "the paused wallpaper is silent";
        EXPECT_TRUE(WaitUntil([&] {
            return ReadText(m_strFolder + "\\Pondwick.log").find("Total video memory used") != std::string::npos ||
                   !screensaver.IsRunning();
        }));
        EXPECT_FALSE(Logged("Wallpaper resumed")) << "paused while the screensaver runs";
        EXPECT_EQ(0, screensaver.CloseAndWait());
    }
    EXPECT_TRUE(WaitUntil([&] { return Logged("Wallpaper resumed"); })) << Log();
    EXPECT_GT(Listen(capture), kAudible) << "heard again";
    PostCommand(window, 1001);
    EXPECT_EQ(0, wallpaper.WaitForExit());
}
