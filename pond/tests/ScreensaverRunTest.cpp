// Runs the renderer program as a screensaver (no testing session) in the virtual display: its log's
// first and last lines, where the log goes, the exclusion of a second screensaver (from the same
// installation or another, started while the first runs or still loads), the pause event of a
// wallpaper, the message of "/SHOWNORES" and the error report of "/SHOWEXCEPTION".
#include "ClosedScreensaverRun.h"
#include "RendererProcess.h"
#include "RunLogFolder.h"
#include "UnwritableFolder.h"

#include <gtest/gtest.h>

#include <shlobj.h>

using namespace RendererTest;

namespace
{
const char kWaitingProgramPath[] = "..\\Corvane\\Shell\\ShellWaitingProgram.exe";

// A control of the window shows exactly the text.
bool HasChildWithText(HWND window, const std::string& text)
{
    struct Search
    {
        const std::string* text;
        bool found;
    } search = {&text, false};
    EnumChildWindows(
        window,
        [](HWND child, LPARAM context) -> BOOL {
            auto* s = reinterpret_cast<Search*>(context);
            char shown[512] = {};
            GetWindowTextA(child, shown, sizeof(shown));
            s->found = *s->text == shown;
            return !s->found;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string DefaultLogPath()
{
    char appData[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData);
    return std::string(appData) + "\\Brightmoor\\Pondwick 3D Screensaver\\Pondwick.log";
}

class ScreensaverRunTest : public ::testing::Test
{
protected:
    std::string LogPath() const { return m_strFolder + "\\Pondwick.log"; }
    bool Logged(const char* line) const { return ReadText(LogPath()).find(line) != std::string::npos; }
    // The renderers that wrote the log have drawn that many first frames (each logs the video memory
    // in use once): an instance that takes over goes on after the lines of the one it replaced.
    bool HasDrawn(size_t renderers = 1) const
    {
        return CountOccurrences(ReadText(LogPath()), "Total video memory used") >= renderers;
    }
    // The renderer program copied into a folder of the test's, as an installation of its own.
    std::string InstallRenderer(const char* name) const
    {
        const std::string program = m_Run.MakeFolder(name) + "\\Pondwick 3D Screensaver.exe";
        return CopyFileA(FullPath(kRendererPath).c_str(), program.c_str(), FALSE) ? program : std::string();
    }

    const CRunLogFolder m_Run{"ScreensaverRun"};
    const std::string m_strFolder{m_Run.GetPath()};
};
}  // namespace

// One start serves both, and the sound's tests too (the run's sound goes off and on meanwhile): a
// screensaver pauses a running wallpaper as it starts, then runs until it is closed.
TEST_F(ScreensaverRunTest, PausesARunningWallpaperRunsUntilClosedAndLogsStartAndTeardownInOrder)
{
    const SClosedScreensaverRun& run = ClosedScreensaverRun();
    ASSERT_TRUE(run.bPauseEventMade);
    ASSERT_TRUE(run.bStarted);
    EXPECT_TRUE(run.bWallpaperPaused) << "the wallpaper is paused";
    ASSERT_TRUE(run.bDrawn) << run.strLog;
    EXPECT_EQ(0, run.nExitCode);

    const std::string& log = run.strLog;
    EXPECT_TRUE(HasLinesInOrder(log, {
                                         "Pondwick 3D Screensaver 2.1 (",
                                         "Architecture: x64",
                                         "Build Hash: pondwick_14",
                                         "Installation directory: ",
                                         "Reading m_Settings",
                                         "Using device: ",
                                         "Loading scene completed",
                                         "Total video memory used: ",
                                         "Deleting resources...",
                                         "Delete m_pMainScene",
                                         "Delete sounds",
                                         "Releasing DirectSound",
                                         "Releasing managers",
                                         "Deleting resources completed",
                                         "Release m_pd3dDevice",
                                         "Release m_pD3D",
                                     }));
    EXPECT_EQ(std::string::npos, log.find("Switching to windowed mode")) << "a screensaver runs full screen";
}

TEST_F(ScreensaverRunTest, SecondScreensaverClosesTheFirstAndLeavesOtherProgramsAlone)
{
    const std::string other = m_strFolder + "\\Other Screensaver.exe";
    ASSERT_TRUE(CopyFileA(kWaitingProgramPath, other.c_str(), FALSE));
    const CRendererProcess otherScreensaver("60000", m_strFolder, other.c_str());
    ASSERT_TRUE(otherScreensaver.IsStarted());

    const CRendererProcess first("", m_strFolder);
    ASSERT_TRUE(WaitUntil([&] { return HasDrawn() || !first.IsRunning(); }));
    ASSERT_TRUE(first.IsRunning()) << ReadText(LogPath());

    const CRendererProcess second("", m_strFolder);
    // The first closes on its event; one that has not let its mutex go within the second's wait and
    // retry is ended (9), which a loaded machine may see.
    const int firstExit = first.WaitForExit();
    EXPECT_TRUE(firstExit == 0 || firstExit == 9) << firstExit;
    // The second writes on after the first's lines once it holds the mutex.
    ASSERT_TRUE(WaitUntil([&] { return second.FindMainWindow() || !second.IsRunning(); }));
    ASSERT_TRUE(WaitUntil([&] { return HasDrawn(2) || !second.IsRunning(); }));
    ASSERT_TRUE(second.IsRunning());
    const HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, "Brightmoor Screensaver mutex");
    EXPECT_NE(nullptr, mutex) << "the second holds the mutex";
    if (mutex)
        CloseHandle(mutex);
    EXPECT_EQ(0, second.CloseAndWait());
    EXPECT_TRUE(otherScreensaver.IsRunning()) << "another screensaver program is never ended";
}

// Two installations: the second, started while the first still loads, takes over; the first ends
// at once with its reason (or, slow to answer on a loaded machine, is ended, which the second
// logs), and the one log goes on with the second's lines.
TEST_F(ScreensaverRunTest, SecondInstallationStartedWhileTheFirstLoadsTakesOver)
{
    const std::string firstProgram = InstallRenderer("FirstInstallation");
    const std::string secondProgram = InstallRenderer("SecondInstallation");
    ASSERT_FALSE(firstProgram.empty() || secondProgram.empty());
    const CRendererProcess first("/s", m_strFolder, firstProgram.c_str());
    ASSERT_TRUE(WaitUntil([&] { return Logged("Loading scene...") || !first.IsRunning(); }));
    ASSERT_FALSE(Logged("Loading scene completed")) << "the first still loads";

    const CRendererProcess second("/s", m_strFolder, secondProgram.c_str());
    const int firstExit = first.WaitForExit();
    ASSERT_TRUE(WaitUntil([&] { return HasDrawn() || !second.IsRunning(); }));
    const std::string log = ReadText(LogPath());
    ASSERT_TRUE(second.IsRunning()) << log;
    const char* const firstEnd = firstExit == 0 ? "Another screensaver started: this one ends"
                                                : "Another screensaver did not end when asked; copies of this program ended: 1";
    EXPECT_TRUE(firstExit == 0 || firstExit == 9) << firstExit;
    if (firstExit == 0)
    {
        EXPECT_TRUE(HasLinesInOrder(log, {"Loading scene...", firstEnd, "Pondwick 3D Screensaver 2.1 (",
                                          "Another screensaver was running: it ended when asked"}));
    }
    else
    {
        EXPECT_TRUE(HasLinesInOrder(log, {"Loading scene...", "Pondwick 3D Screensaver 2.1 (", firstEnd}));
    }
    EXPECT_LT(log.find(firstEnd), log.find("Loading scene completed")) << "the first never finished its load";
    EXPECT_EQ(0, second.CloseAndWait());
}

TEST_F(ScreensaverRunTest, MissingResourceSwitchShowsTheMessageInTheUsersLanguage)
{
    const CScopedRegistryText language(kProductKey, "Language", "3: de");
    const CRendererProcess renderer("/SHOWNORES", m_strFolder);
    HWND box = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        box = renderer.FindWindowOfClass("#32770");
        return box && IsWindowVisible(box);
    }));

    char caption[128] = {};
    GetWindowTextA(box, caption, sizeof(caption));
    EXPECT_STREQ("Fehler!", caption);
    EXPECT_TRUE(HasChildWithText(
        box, "Die Ressourcendatei wurde nicht gefunden! Bitte installieren Sie den Bildschirmschoner neu."));

    PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(0, renderer.WaitForExit());
    EXPECT_FALSE(FileExists(LogPath())) << "no log before the message";
}

TEST_F(ScreensaverRunTest, LogFollowsTheMakersValues)
{
    {
        const CScopedRegistryText off(kMakerKey, "DisableLogging", "1");
        ASSERT_EQ(0, RunRenderer("/TESTINGMODE=1,1,1", m_strFolder));
        EXPECT_FALSE(FileExists(LogPath())) << "logging switched off";
    }
    {
        const CScopedRegistryText defaultFolder(kMakerKey, "LogsRootDir", nullptr);
        DeleteFileA(DefaultLogPath().c_str());
        ASSERT_EQ(0, RunRenderer("/TESTINGMODE=1,1,1", m_strFolder));
        EXPECT_FALSE(FileExists(LogPath()));
        EXPECT_NE(std::string::npos, ReadText(DefaultLogPath()).find("Build Hash: pondwick_14"))
            << "the log is in the user's own folder: " << DefaultLogPath();
    }
    {
        // A folder that exists but takes no file: the user's own folder, and the first line says why.
        const CScopedRegistryText unwritable(kMakerKey, "LogsRootDir", kUnwritableFolder);
        DeleteFileA(DefaultLogPath().c_str());
        ASSERT_EQ(0, RunRenderer("/TESTINGMODE=1,1,1", m_strFolder));
        const std::string log = ReadText(DefaultLogPath());
        EXPECT_NE(std::string::npos, log.substr(0, log.find('\n')).find(
                                         std::string("Log folder \"") + kUnwritableFolder +
                                         "\" of \"LogsRootDir\" refused: the log file cannot be written there (error 5); "
                                         "the log is in the default folder"))
            << log;
        EXPECT_NE(std::string::npos, log.find("Build Hash: pondwick_14")) << log;
    }
}

TEST_F(ScreensaverRunTest, ErrorReportSwitchOffersTheReportAndLeavesTheLogOfTheFailedRun)
{
    const std::string failedRun = "12:00:00:0000 - Error in Corvane\\src\\D3DApplication\\ApplicationStartup, line 108\n";
    std::ofstream(LogPath(), std::ios::binary) << failedRun;
    const CRendererProcess renderer("/SHOWEXCEPTION", m_strFolder);
    HWND dialog = nullptr;
    // The dialog window exists before its initialisation has put the texts into its controls.
    char send[64] = {};
    ASSERT_TRUE(WaitUntil([&] {
        dialog = renderer.FindWindowOfClass("#32770");
        return dialog != nullptr && GetDlgItemTextA(dialog, 202, send, sizeof(send)) > 0;
    }));

    char caption[64] = {};
    GetWindowTextA(dialog, caption, sizeof(caption));
    EXPECT_STREQ("Error", caption);
    EXPECT_STREQ("Send Error Report", send);
    char details[256] = {};
    GetDlgItemTextA(dialog, 203, details, sizeof(details));
    EXPECT_STREQ("We have created an error report that you can send to us.\nWe will treat this report as confidencial "
                 "and anonymous.\nPlease tell Brightmoor about this problem.",
                 details)
        << "the maker is the product's";

    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(200, BN_CLICKED), 0);
    EXPECT_EQ(1, renderer.WaitForExit());
    EXPECT_EQ(failedRun, ReadText(LogPath())) << "the report instance opens no log of its own";
}

TEST_F(ScreensaverRunTest, CloseDuringLoadingEndsTheProgramAtOnceWithoutABox)
{
    const CRendererProcess renderer("", m_strFolder);
    ASSERT_TRUE(renderer.IsStarted());
    // The window exists before the scene loads; nothing takes the close from the queue before the
    // loading screen's first report does.
    HWND window = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (window = renderer.FindMainWindow()) != nullptr || !renderer.IsRunning(); }));
    ASSERT_NE(nullptr, window) << ReadText(LogPath());
    PostMessageA(window, WM_CLOSE, 0, 0);

    // An error box would keep the process until a person answered it.
    EXPECT_EQ(0, renderer.WaitForExit());
    const std::string log = ReadText(LogPath());
    EXPECT_NE(std::string::npos, log.find("Window closed while loading")) << log;
    EXPECT_EQ(std::string::npos, log.find("Loading scene completed")) << log;
    EXPECT_EQ(std::string::npos, log.find("Deleting resources")) << "nothing is cleaned up\n" << log;
}
