// The screensaver application in this process, without window or device: the command line, the
// special switches of the start-up, the settings it reads, the teardown's order and what it writes
// back, the idle pass's close request and what follows the run. System calls go to a fake.
#include "Engine/Shell/ScreensaverApp.h"

#include "Engine/D3DApplication/DesktopWallpaper.h"
#include "Engine/CrashReport/CrashReport.h"
#include "Engine/Shell/ShellLog.h"
#include "Engine/Storage/StorageFolders.h"
#include "Engine/Utils/Registry.h"
#include "Engine/Utils/SystemHelpers.h"
#include "FakeDesktopSystem.h"
#include "FakePowerSystem.h"
#include "FakeShellSystem.h"
#include "LogCapture.h"
#include "ScopedRegistryText.h"
#include "TestFolder.h"
#include "TestProductIdentity.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace
{
// The product key is built from this full name, and the fixture deletes that whole tree before and
// after each test, so values one test stores never reach the next.
const char kFullProductName[] = "ShellAppTest 3D Screensaver";
const std::string kProductKey = std::string("Software\\Brightmoor\\") + kFullProductName;

// Listed as the first base so that its fakes are constructed before CScreensaverApp, whose
// constructor keeps a reference to ShellSystem, and destroyed only after it.
struct CFakeSystemsOwner
{
    CFakeShellSystem ShellSystem;
    CFakePowerSystem PowerSystem;
};

class CTestScreensaverApp : public CFakeSystemsOwner, public CScreensaverApp
{
public:
    // The fake power system is attached only after the base constructor has run, so the manager
    // events opened in that constructor are looked up without it.
    explicit CTestScreensaverApp(std::string commandLine = "")
        : CScreensaverApp(std::move(commandLine), Identity(), ShellSystem)
    {
        Power().SetPowerSystem(PowerSystem);
    }
    // Static because it is called in the base's initializer, before the object exists. A non-empty
    // version keeps the constructor from reading the program file's version, so the tests can
    // expect "2.1".
    static SProductIdentity Identity()
    {
        SProductIdentity identity = MakeTestIdentity("ShellAppTest", "shellapptest");
        identity.strVersion = "2.1";
        return identity;
    }

    HRESULT UpdateFrame() override { return S_OK; }
    HRESULT InitScene() override { return S_OK; }
    // Counted so the teardown test can check that the scene is released exactly once.
    void ReleaseScene() override { ++nReleaseSceneCalls; }
    void RenderScene() override {}
    // ReadSettings declares defaults and then asks whether GraphicsQuality holds an int. Declaring
    // 3 here, after the shell defaults, is what makes the "Autodetected graphics quality: 3" line
    // appear.
    void SetDefaultSettings() override
    {
        CScreensaverApp::SetDefaultSettings();
        if (bDeclareQuality)
            SettingsValues().Get("GraphicsQuality") = NodeValue(3);
    }

    // The user's toggles as the hot keys leave them.
    void ToggleShowFps(bool shown)
    {
        // Offered first, because the constructor offers the frame rate only outside wallpaper mode
        // and with the maker switch on. The state is then set to the opposite, so the real toggle
        // ends at `shown`.
        FrameOverlays().SetFrameRateOffered(true);
        FrameOverlays().ShowFrameRate(!shown);
        FrameOverlays().ToggleShowFps();
    }
    void ToggleWidescreen(bool on)
    {
        // Same pattern: start from the opposite mode so that the toggle leaves `on`.
        Display().SetWidescreenMode(!on);
        Display().ToggleWidescreen(nullptr, false);
    }
    bool IsFpsDisplayDisabled() { return !FrameOverlays().IsFrameRateOffered(); }
    using CScreensaverApp::ExitProcessNow;

    int nReleaseSceneCalls = 0;
    // Set after construction and before ReadSettings, the only call that uses it.
    bool bDeclareQuality = false;
};

class ScreensaverApp : public ::testing::Test
{
protected:
    // Also forgets the shell's translation choice, so the language starts from its default unless
    // a test stores one.
    ScreensaverApp()
    {
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, kProductKey.c_str());
        ForgetShellTranslationChoice();
    }
    ~ScreensaverApp() override
    {
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, kProductKey.c_str());
        ForgetShellTranslationChoice();
        // Drains the WM_CLOSE and WM_QUIT that CloseRenderer, the idle pass or PostQuitMessage
        // left on this thread's queue, so that a later test's Run or close check does not see
        // them.
        TakeThreadMessage(WM_CLOSE);
        TakeThreadMessage(WM_QUIT);
        // A log handed to a report instance stays in this process's environment.
        HandLogToReportInstance("");
    }

    static void Store(const char* name, const std::string& text)
    {
        // Writes the same "<type>: <value>" text the settings read back, in the 64-bit registry
        // view that the app reads.
        ASSERT_EQ(S_OK, RegistryWriteString(HKEY_LOCAL_MACHINE, kProductKey, name, text, RegistryView::Force64));
    }
    static std::string Stored(const char* name)
    {
        std::string text;
        // A failed read leaves the text empty, so "" means nothing was written; the toggle test
        // relies on this.
        RegistryReadString(HKEY_LOCAL_MACHINE, kProductKey, name, text, RegistryView::Force64);
        return text;
    }
    static bool TakeThreadMessage(UINT message)
    {
        MSG taken;
        // An hwnd of -1 makes PeekMessage take only messages posted with no window. That is where
        // a post to a null main-window handle lands.
        return PeekMessageA(&taken, reinterpret_cast<HWND>(-1), message, message, PM_REMOVE) != FALSE;
    }
    // The exit code the start-up ended the process with; -1 when it returned.
    static int ExitCodeOfCreate(CTestScreensaverApp& app)
    {
        // The fake system's exit throws CProcessExit instead of ending the process, so the code
        // can be read here. -1 means Create returned normally.
        try
        {
            app.Create(GetModuleHandleA(nullptr));
        }
        catch (const CProcessExit& exit)
        {
            return exit.exitCode;
        }
        return -1;
    }
};
}  // namespace

// Each case builds a fresh app from the entry point's line. The frame cap and the screen-sized
// window are set in the constructor.
TEST_F(ScreensaverApp, ModeComesFromTheEntryPointsOwnLine)
{
    const struct
    {
        const char* commandLine;
        bool wallpaper;
        bool autorun;
    } cases[] = {
        {"", false, false},         {"/w", true, false},      {"/w /a", true, true},
        {"/a", false, true},        {"/W", false, false},     {"x/wallpaper", true, false},
        {"/s", false, false},       {"/A /w", true, false},
    };
    for (const auto& c : cases)
    {
        CTestScreensaverApp app(c.commandLine);
        EXPECT_EQ(c.wallpaper, app.IsWallpaperMode()) << c.commandLine;
        EXPECT_EQ(c.autorun, app.IsAutorunSwitch()) << c.commandLine;
        // Wallpaper mode caps the pacer at 25; otherwise the pacer's own default is expected.
        EXPECT_FLOAT_EQ(c.wallpaper ? 25.0f : 100000.0f, app.Pacing().GetMaxFrameRate()) << c.commandLine;
        EXPECT_EQ(uint32_t(GetSystemMetrics(SM_CXSCREEN)), app.Windows().GetWindowWidth());
        EXPECT_EQ(uint32_t(GetSystemMetrics(SM_CYSCREEN)), app.Windows().GetWindowHeight());
        // The constructor never offers the frame-rate display in wallpaper mode, whatever the
        // maker switch says.
        if (c.wallpaper)
        {
            EXPECT_TRUE(app.IsFpsDisplayDisabled()) << c.commandLine;
        }
    }
}

TEST_F(ScreensaverApp, MissingResourceSwitchShowsTheTranslatedMessageAndEndsWithZero)
{
    // Stored before construction, so the settings the app reads choose the German texts for the
    // message.
    Store("Language", "3: de");
    CTestScreensaverApp app;
    // Set after construction, because only Create reads the process's whole line for the special
    // switches.
    app.ShellSystem.strProcessCommandLine = "\"C:\\Program Files\\pondwick\\Pondwick 3D Screensaver.exe\" /SHOWNORES";
    EXPECT_EQ(0, ExitCodeOfCreate(app));
    ASSERT_EQ(1u, app.ShellSystem.Messages.size());
    EXPECT_EQ("Die Ressourcendatei wurde nicht gefunden! Bitte installieren Sie den Bildschirmschoner neu.",
              app.ShellSystem.Messages[0].text);
    EXPECT_EQ("Fehler!", app.ShellSystem.Messages[0].caption);
    EXPECT_EQ(UINT(MB_ICONERROR | MB_OK), app.ShellSystem.Messages[0].style);
    // The switch is handled before the instance mutex is taken and before the log is opened.
    EXPECT_EQ(nullptr, app.Instance().GetMutex()) << "ends before any mutex exists";
    EXPECT_FALSE(GlobalLog.m_bOpen);
}

TEST_F(ScreensaverApp, ErrorReportSwitchReadsTheSettingsAndEndsWithoutOpeningTheLog)
{
    // Plays the part of the failed run that handed its log path through the environment. The
    // fixture's destructor clears it again.
    HandLogToReportInstance("C:\\Logs\\ShellAppTest.log");
    CTestScreensaverApp app;
    app.ShellSystem.strProcessCommandLine = "\"renderer.exe\" /SHOWEXCEPTION";
    const CLogCapture log;
    EXPECT_EQ(1, ExitCodeOfCreate(app));
    EXPECT_TRUE(log.Contains("Reading m_Settings\n"));
    EXPECT_TRUE(app.ShellSystem.Messages.empty());
    EXPECT_EQ(nullptr, app.Instance().GetMutex());
    EXPECT_FALSE(GlobalLog.m_bOpen);

    // The report of the failed run: its log first, then the minidump.
    ASSERT_EQ(1u, app.ShellSystem.ErrorReports.size());
    const std::vector<std::string> files = {"C:\\Logs\\ShellAppTest.log", GetMinidumpPath()};
    EXPECT_EQ(files, app.ShellSystem.ErrorReports[0]);
    // The crash-report name is the full product name, and the hook that records when a report was
    // sent is installed.
    EXPECT_EQ(kFullProductName, GetCrashReportProductName()) << "names the key of the last report's date";
    EXPECT_EQ(&StoreErrorReportTime, ErrorReportSentHook);
    EXPECT_FALSE(app.ShellSystem.bCrashHandlingInstalled) << "the report instance never relaunches itself";
}

// The report sends the log that the failed run wrote, wherever that run put it, and none when the
// run wrote none: an older log where this run's would lie by the folder rule is another run's.
TEST_F(ScreensaverApp, ReportInstanceSendsOnlyTheLogTheFailedRunHandedOver)
{
    // A log is written where this run's own log would lie by the folder rule. The cases show it is
    // never sent in place of the handed path.
    const std::string userFolder = std::string("Brightmoor\\") + kFullProductName;
    const std::string defaultLog = GetShellLogPath("ShellAppTest", userFolder, false);
    std::ofstream(defaultLog, std::ios::binary) << "an older run's log\n";
    const std::string temporaryLog = GetTemporaryFolder() + "ShellAppTest.log";
    const struct
    {
        std::string handed;  // "" for a run that wrote no log file
        std::string sent;
    } cases[] = {
        {temporaryLog, temporaryLog},
        {"", ""},
    };
    for (const auto& c : cases)
    {
        HandLogToReportInstance(c.handed);
        CTestScreensaverApp reportInstance;
        reportInstance.ShellSystem.strProcessCommandLine = "\"renderer.exe\" /SHOWEXCEPTION";
        EXPECT_EQ(1, ExitCodeOfCreate(reportInstance)) << c.handed;
        ASSERT_EQ(1u, reportInstance.ShellSystem.ErrorReports.size()) << c.handed;
        const std::vector<std::string> files = {c.sent, GetMinidumpPath()};
        EXPECT_EQ(files, reportInstance.ShellSystem.ErrorReports[0]) << c.handed;
    }
    DeleteFileA(defaultLog.c_str());
}

// A failed run starts its report instance in its own mode, so that the report carries the log that
// run wrote: a wallpaper's, not the screensaver's.
TEST_F(ScreensaverApp, ReportInstanceOfAWallpaperSendsTheWallpapersLog)
{
    const struct
    {
        const char* mode;
        bool wallpaper;
        const char* relaunch;
    } cases[] = {
        {"", false, "\"C:\\Pondwick\\renderer.exe\" /SHOWEXCEPTION"},
        {"/w", true, "\"C:\\Pondwick\\renderer.exe\" /w /SHOWEXCEPTION"},
    };
    // The failed run lives in its own scope, so its instance guard and app are gone before the
    // report instance starts.
    for (const auto& c : cases)
    {
        {
            // The failed run: its start-up goes as far as the instance question, which the test
            // does not let it pass.
            CTestScreensaverApp failedRun(c.mode);
            failedRun.ShellSystem.strProcessCommandLine = std::string("\"renderer.exe\" ") + c.mode;
            // A second guard on the same instance names holds the instance first, so the failed
            // run's Create stops at the instance question with E_FAIL. By then it has already set
            // the relaunch switches.
            CInstanceGuard holder(failedRun.ShellSystem, failedRun.Identity().instanceNames, [](DWORD) {});
            ASSERT_TRUE(holder.Acquire(c.wallpaper)) << c.mode;
            EXPECT_EQ(E_FAIL, failedRun.Create(GetModuleHandleA(nullptr))) << c.mode;
        }
        // For "/w" the line is "\"C:\\Pondwick\\renderer.exe\" /w /SHOWEXCEPTION"; the failed
        // run's mode precedes the report switch.
        const std::string relaunch = BuildRelaunchCommandLine("C:\\Pondwick\\renderer.exe");
        EXPECT_EQ(c.relaunch, relaunch);
        // What the failed run's fatal-error hook hands over with the relaunch.
        const std::string failedRunLog = "C:\\Logs\\" + ShellLogFileName("ShellAppTest", c.wallpaper);
        HandLogToReportInstance(failedRunLog);

        // The entry point's own line is the relaunch line without the program.
        CTestScreensaverApp reportInstance(relaunch.substr(relaunch.find("\" ") + 2));
        reportInstance.ShellSystem.strProcessCommandLine = relaunch;
        EXPECT_EQ(1, ExitCodeOfCreate(reportInstance)) << c.mode;
        ASSERT_EQ(1u, reportInstance.ShellSystem.ErrorReports.size()) << c.mode;
        EXPECT_EQ(failedRunLog, reportInstance.ShellSystem.ErrorReports[0][0]) << c.mode;
    }
    // The relaunch switches are process-wide, so they are reset for later tests.
    SetRelaunchSwitches("");
}

TEST_F(ScreensaverApp, SwitchesCountOnTheWholeProcessLineCaseSensitive)
{
    CTestScreensaverApp app;
    // The lowercase forms match neither switch, because the search on the process line is
    // case-sensitive.
    app.ShellSystem.strProcessCommandLine = "\"renderer.exe\" /shownores /showexception";
    // Neither switch: the start-up goes on to the instance question, which the test does not let
    // it pass (the framework's start would need a window).
    CInstanceGuard holder(app.ShellSystem, app.Identity().instanceNames, [](DWORD) {});
    ASSERT_TRUE(holder.Acquire(false));
    const CLogCapture log;
    EXPECT_EQ(E_FAIL, app.Create(GetModuleHandleA(nullptr)));
    EXPECT_TRUE(app.ShellSystem.Messages.empty());
    EXPECT_TRUE(log.Contains("Another screensaver is still running and could not be ended")) << log.Text();
}

// The running instance writes the log; a newcomer it does not give way to leaves its start and its
// reason after those lines, closes the file it does not own and ends with a code that says why.
TEST_F(ScreensaverApp, NewcomerThatCannotStartSaysWhyAfterTheRunningInstancesLog)
{
    const CTestFolder folder("ShellAppRefusedStart");
    char full[MAX_PATH] = {};
    GetFullPathNameA(folder.GetPath().c_str(), MAX_PATH, full, nullptr);
    // The scoped values point the logs root at the test folder and remove DisableLogging, so this
    // newcomer writes into the same file the running instance uses.
    const CScopedRegistryText logFolder(kTestMakerKey, "LogsRootDir", full);
    const CScopedRegistryText loggingOn(kTestMakerKey, "DisableLogging", nullptr);
    const std::string logPath = folder.WriteFile("ShellAppTest.log", "The running instance's line\n");

    CTestScreensaverApp app;
    // This guard stands in for the running instance, so Create meets an instance it cannot end.
    CInstanceGuard running(app.ShellSystem, app.Identity().instanceNames, [](DWORD) {});
    ASSERT_TRUE(running.Acquire(false));
    EXPECT_EQ(E_FAIL, app.Create(GetModuleHandleA(nullptr)));
    EXPECT_EQ(ERROR_ALREADY_EXISTS, app.Instance().GetExitCodeWithoutRun());
    EXPECT_FALSE(GlobalLog.m_bOpen);
    // The newcomer gives up without asking the running instance to close.
    EXPECT_FALSE(running.IsCloseRequested()) << "it runs on";

    std::ifstream file(logPath);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The running instance's line stays first. The newcomer's start line and then its reason come
    // after it.
    EXPECT_EQ(0u, text.find("The running instance's line\n")) << text;
    const size_t start = text.find("ShellAppTest 3D Screensaver 2.1 (");
    const size_t reason = text.find("Another screensaver is still running and could not be ended: this one ends\n");
    EXPECT_NE(std::string::npos, start) << text;
    EXPECT_NE(std::string::npos, reason) << text;
    EXPECT_LT(start, reason) << text;
}

TEST_F(ScreensaverApp, SettingsAreDeclaredThenReadFromTheProductKey)
{
    // Stored before both cases; each fresh app reads 65, and HighQualityTextures comes only from
    // the declared defaults.
    Store("GammaControl", "2: 65");
    const struct
    {
        bool declareQuality;
        bool autodetected;
    } cases[] = {{false, false}, {true, true}};
    for (const auto& c : cases)
    {
        CTestScreensaverApp app;
        app.bDeclareQuality = c.declareQuality;
        const CLogCapture log;
        EXPECT_EQ(S_OK, app.ReadSettings());
        EXPECT_TRUE(log.Contains("Reading m_Settings\n"));
        EXPECT_EQ(c.autodetected, log.Contains("Autodetected graphics quality: 3\n")) << c.declareQuality;
        EXPECT_EQ(65, app.Settings().GetInt("GammaControl"));
        EXPECT_EQ(1, app.Settings().GetInt("HighQualityTextures"));
    }
}

// Defaults are declared again before every load, so a value removed from the registry falls back
// to 0 rather than keeping the previously read 1.
TEST_F(ScreensaverApp, RemovedValueFallsBackToItsDefaultWhenReadAgain)
{
    Store("ShowFPS", "2: 1");
    CTestScreensaverApp app;
    app.ReadSettings();
    EXPECT_EQ(1, app.Settings().GetInt("ShowFPS"));
    RegDeleteKeyValueA(HKEY_LOCAL_MACHINE, kProductKey.c_str(), "ShowFPS");
    app.ReadSettings();
    EXPECT_EQ(0, app.Settings().GetInt("ShowFPS"));
}

TEST_F(ScreensaverApp, TeardownLogsItsStepsInOrder)
{
    CTestScreensaverApp app;
    const CLogCapture log;
    EXPECT_EQ(S_OK, app.DestroyDeviceObjects());
    EXPECT_EQ(1, app.nReleaseSceneCalls);
    const std::string text = log.UnstampedText();
    const char* const inOrder[] = {
        "Deleting resources...\n", "Delete m_pMainScene\n", "Delete sounds\n",
        "Releasing DirectSound\n", "Releasing managers\n",  "Deleting resources completed\n",
    };
    // Each search starts one past the previous match, so a line that is present but out of order
    // still fails.
    size_t position = 0;
    for (const char* line : inOrder)
    {
        const size_t found = text.find(line, position);
        ASSERT_NE(std::string::npos, found) << "missing or out of order: " << line << text;
        position = found + 1;
    }
    EXPECT_FALSE(log.Contains("Average FPS")) << "a run without frames has no summary";
}

// The summary's three figures are the frame pacer's, over the same measured spans.
TEST_F(ScreensaverApp, TeardownSummarizesThePacersMeasuredRates)
{
    CTestScreensaverApp app;
    // 61 frames at 0.04 s apart span 2.4 s, so every measured span gives 25 frames per second, and
    // the average, lowest and highest all read 25.0.
    for (int frame = 0; frame <= 60; ++frame)
        app.Pacing().CountFrameAt(frame / 25.0f);
    const CLogCapture log;
    EXPECT_EQ(S_OK, app.DestroyDeviceObjects());
    EXPECT_TRUE(log.Contains("Average FPS: 25.0 (lowest: 25.0, highest: 25.0)\n")) << log.Text();
}

TEST_F(ScreensaverApp, TogglesAreWrittenBackOnlyWhenChanged)
{
    {
        // An app torn down without any toggle writes neither value.
        CTestScreensaverApp app;
        app.DestroyDeviceObjects();
    }
    EXPECT_EQ("", Stored("ShowFPS"));
    EXPECT_EQ("", Stored("WidescreenMode"));

    const struct
    {
        bool shown;
        bool widescreen;
        const char* showFps;
        const char* widescreenMode;
    } cases[] = {{true, false, "2: 1", "2: 0"}, {false, true, "2: 0", "2: 1"}};
    // The registry is not cleared between cases, so the second case overwrites the first one's
    // values; both must match afterwards.
    for (const auto& c : cases)
    {
        CTestScreensaverApp app;
        app.ToggleShowFps(c.shown);
        app.ToggleWidescreen(c.widescreen);
        app.DestroyDeviceObjects();
        EXPECT_EQ(c.showFps, Stored("ShowFPS"));
        EXPECT_EQ(c.widescreenMode, Stored("WidescreenMode"));
    }
}

TEST_F(ScreensaverApp, CloseRequestOfANewcomerEndsTheRun)
{
    CTestScreensaverApp app;
    // Taking the instance creates the named event that a newcomer sets. Until it is set, an idle
    // pass keeps rendering and posts nothing.
    ASSERT_TRUE(app.Instance().Acquire(false));
    app.SetRenderingActive(true);
    app.OnIdle();
    EXPECT_TRUE(app.IsRenderingActive());
    EXPECT_FALSE(TakeThreadMessage(WM_CLOSE));

    const HANDLE event = OpenEventA(EVENT_MODIFY_STATE, FALSE, app.Identity().instanceNames.strScreensaverEvent.c_str());
    ASSERT_NE(nullptr, event);
    // Setting the event from outside acts as a newcomer's request. The next idle pass stops
    // rendering and posts WM_CLOSE.
    SetEvent(event);
    CloseHandle(event);
    const CLogCapture log;
    app.OnIdle();
    EXPECT_FALSE(app.IsRenderingActive());
    EXPECT_TRUE(TakeThreadMessage(WM_CLOSE));
    EXPECT_TRUE(log.Contains("Another screensaver started: this one ends\n")) << "the log says why it ends";
}

TEST_F(ScreensaverApp, SettingsProgramIsStartedByItsQuotedPathAfterTheRun)
{
    const struct
    {
        bool starts;
        const char* logEnd;
    } cases[] = {{true, "succeeded\n"}, {false, "failed (2)\n"}};
    for (const auto& c : cases)
    {
        CTestScreensaverApp app;
        app.ShellSystem.bStartWorks = c.starts;
        app.SetOpenSettingsAfterRun(true);
        // A quit message already on the queue makes Run's loop end at once with 0, which reaches
        // the after-run step.
        PostQuitMessage(0);
        const CLogCapture log;
        EXPECT_EQ(0, app.Run());

        ASSERT_EQ(1u, app.ShellSystem.Starts.size());
        const std::string& line = app.ShellSystem.Starts[0].commandLine;
        // The whole command is the quoted program path, first and last characters both quotes, and
        // the start waits up to 60000 ms.
        EXPECT_EQ('"', line.front()) << line;
        EXPECT_EQ('"', line.back()) << line;
        EXPECT_NE(std::string::npos, line.find("\\ShellAppTest 3D Screensaver.scr")) << line;
        EXPECT_EQ(60000u, app.ShellSystem.Starts[0].waitMilliseconds);
        EXPECT_TRUE(log.Contains("Opening settings window: " + line.substr(1, line.size() - 2) + " ... "));
        EXPECT_TRUE(log.Contains(c.logEnd)) << log.Text();
        if (c.starts)
        {
            EXPECT_TRUE(app.ShellSystem.Documents.empty());
            continue;
        }
        // When the start fails, the product's html document is opened instead; a successful start
        // opens none.
        ASSERT_EQ(1u, app.ShellSystem.Documents.size());
        EXPECT_NE(std::string::npos, app.ShellSystem.Documents[0].find("\\ShellAppTest 3D Screensaver.html"));
    }
}

TEST_F(ScreensaverApp, FatalErrorsNameTheMakersAddressesOfTheIdentity)
{
    const struct
    {
        HRESULT code;
        const char* text;
    } cases[] = {
        {APP_E_NO_HARDWARE_DEVICE, "No hardware-accelerated Direct3D devices were found.\nPlease refer to "
                                   "https://www.brightmoor.com/support/shellapptest"},
        {APP_E_WALLPAPER_FAILED, "Could not initialize wallpaper mode. Please write us at support@brightmoor.com"},
    };
    for (const auto& c : cases)
    {
        CTestScreensaverApp app;
        app.ShowFatalError(c.code);
        ASSERT_EQ(1u, app.ShellSystem.Messages.size());
        // The addresses in each text come from the identity, and every fatal text ends with the
        // same exit sentence.
        EXPECT_EQ(std::string(c.text) + "\n\nThis screensaver will now exit.", app.ShellSystem.Messages[0].text);
    }
}

TEST_F(ScreensaverApp, ProductTextsAndBuildHash)
{
    CTestScreensaverApp app;
    EXPECT_EQ("ShellAppTest", app.GetProductName());
    EXPECT_EQ("shellapptest", app.GetProductId());
    EXPECT_EQ("2.1", app.GetProductVersion());
    // The hash is loaded once and kept in a function-local static, so later calls return the same
    // text.
    EXPECT_EQ("shelltests_7", app.GetBuildHash());
    // With no language stored and the translation choice forgotten by the fixture, the language is
    // English.
    EXPECT_EQ("en", app.GetLanguage());
}

// The product's names reach the engine's parts that use them: the outside manager's events and the
// per-user folder.
TEST_F(ScreensaverApp, TheIdentityNamesTheManagersEventsAndTheUsersFolder)
{
    // A manual-reset event under the identity's manager prefix is created before the app, so
    // OpenManagerEvents finds it. StopTimer has no such event and stays null.
    const HANDLE powerOff =
        CreateEventA(nullptr, TRUE, FALSE, "ShellAppTest screensaver manager event monitor power off");
    ASSERT_NE(nullptr, powerOff);
    {
        CTestScreensaverApp app;
        EXPECT_NE(nullptr, app.Power().GetManagerEvent(ManagerEvent::MonitorPowerOff));
        EXPECT_EQ(nullptr, app.Power().GetManagerEvent(ManagerEvent::StopTimer)) << "no such event";
        const std::string folder = Storage::GetUserDataFolder();
        EXPECT_NE(std::string::npos, folder.find("\\Brightmoor\\ShellAppTest 3D Screensaver\\")) << folder;
    }
    CloseHandle(powerOff);
    // The user-data subfolder is process-wide, so the test folder the other tests use is set
    // again.
    Storage::SetUserDataSubfolder(kTestUserDataFolder);
}

TEST_F(ScreensaverApp, WallpaperRunGivesTheDesktopBackAtItsEndOrAnEarlyExit)
{
    const struct
    {
        const char* name;
        bool earlyExit;
        bool compositionBefore;
    } cases[] = {
        {"run ends, composition was on", false, true},
        {"run ends, the user had composition off", false, false},
        {"early exit, composition was on", true, true},
        {"early exit, the user had composition off", true, false},
    };
    for (const auto& c : cases)
    {
        // Each case starts from the user's desktop as the fake holds it. Those values are recorded
        // before the output replaces them.
        CFakeDesktopSystem desktop;
        desktop.bComposition = c.compositionBefore;
        desktop.DirectDraw.AcceptOverlayFormat("UYVY");
        const std::string userWallpaper = desktop.strWallpaper;
        const std::string userStyle = desktop.strStyle;
        const COLORREF userColor = desktop.BackgroundColor;
        CTestScreensaverApp app("/w");
        app.Wallpaper().SetDesktopSystem(desktop);
        auto output = std::make_unique<DesktopWallpaper>(desktop, "");
        // As in a real wallpaper start: composition is switched off, an overlay renderer is
        // created, and the wallpaper and the color key are set, so there is something to undo.
        output->SwitchCompositionOff();
        ASSERT_EQ(S_OK, output->CreateOverlayRenderer(64, 32)) << c.name;
        output->SetDesktopWallpaper();
        output->SetDesktopBackgroundColor();
        ASSERT_EQ(kDesktopColorKey, desktop.BackgroundColor) << c.name;
        app.Wallpaper().SetOutput(std::move(output));
        app.Wallpaper().SetLive(true);

        if (c.earlyExit)
        {
            int exitCode = -1;
            try
            {
                // In wallpaper mode ExitProcessNow restores the desktop before the fake exit
                // throws.
                app.ExitProcessNow(1);
            }
            catch (const CProcessExit& exit)
            {
                exitCode = exit.exitCode;
            }
            EXPECT_EQ(1, exitCode) << c.name;
        }
        else
        {
            // The normal end: Run returns and the output is released, leaving no output.
            PostQuitMessage(0);
            EXPECT_EQ(0, app.Run()) << c.name;
            EXPECT_EQ(nullptr, app.Wallpaper().GetOutput()) << c.name;
        }
        EXPECT_EQ(userWallpaper, desktop.strWallpaper) << c.name;
        EXPECT_EQ(userStyle, desktop.strStyle) << c.name;
        EXPECT_EQ(userColor, desktop.BackgroundColor) << c.name;
        // Composition is back to what the user had before, whether it was on or off.
        EXPECT_EQ(c.compositionBefore, desktop.bComposition) << c.name;
    }
}
