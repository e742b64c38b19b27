// The real settings program answers each screensaver switch, starts the renderer (a stand-in) from
// the right place in the right folder and waits for it, and reports a renderer it cannot find or
// start; every run ends with exit code 0.
#include "Engine/Shell/ShellSettings.h"
#include "Engine/Utils/SystemHelpers.h"
#include "Product/ProductFacts.h"
#include "ProgramSupport.h"
#include "ScopedRegistryText.h"
#include "TestFolder.h"
#include "UnwritableFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace
{
// Caption that FindWindow looks for to find the settings dialog; each dialog case closes it with
// Cancel.
const char kDialogTitle[] = "Pondwick 3D Screensaver 2.1 Configuration";
// File name the settings program must start; PutStandIn copies the reporting program under this
// name.
const char kRendererName[] = "Pondwick 3D Screensaver.exe";
// Exact error box text expected when no renderer is found, compared whole in
// RendererThatIsNotThereIsReported.
const char kNotFound[] = "Can't find the main file! Please reinstall screensaver.";

// Whole file as one string; empty when the file cannot be opened, which the polling lambda in
// ReleaseStandIn relies on.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// GetTempPathA ends the folder with a backslash, so callers append a file name directly without
// adding one.
std::string GetTemporaryFolderPath()
{
    char folder[MAX_PATH + 1] = {};
    GetTempPathA(sizeof(folder), folder);
    return folder;
}

// True for a file or a folder of that path, so it also catches a folder created in place of a
// renderer.
bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The size check keeps a drive root such as "C:\" whole, while "C:\a\" becomes "C:\a", so folder
// reports compare equal with or without a final backslash.
std::string WithoutFinalBackslash(std::string folder)
{
    if (folder.size() > 3 && folder.back() == '\\')
        folder.pop_back();
    return folder;
}

// Each test runs a copy of the settings program, renamed with the .scr extension, from its own
// "Saver" folder; renderer copies hold until m_hRelease is set.
class LauncherProgramTest : public ::testing::Test
{
protected:
    // An ASSERT here ends the test before its body when the copy fails or the named event could
    // not be created.
    void SetUp() override
    {
        m_strSaverFolder = FullPath(m_Folder.MakeFolder("Saver"));
        m_strSaver = m_strSaverFolder + "\\Pondwick 3D Screensaver.scr";
        ASSERT_TRUE(CopyProgram(GetSettingsProgramPath(), m_strSaver));
        ASSERT_NE(nullptr, m_hRelease);
    }
    void TearDown() override
    {
        // The event is set before its handle is closed, so a renderer left waiting by a failed
        // expectation is let go as well.
        SetEvent(m_hRelease);
        CloseHandle(m_hRelease);
    }

    std::string MakeFolder(const char* name) { return FullPath(m_Folder.MakeFolder(name)); }

    // The stand-in as the renderer in that folder; returns where it will report.
    std::string PutStandIn(const std::string& folder)
    {
        // The old report is deleted so a later wait only sees the report of a new run; the report
        // path is returned.
        EXPECT_TRUE(CopyProgram(GetStandInPath(), folder + "\\" + kRendererName));
        DeleteFileA((folder + "\\StandIn.txt").c_str());
        return folder + "\\StandIn.txt";
    }

    // Lets the stand-in report, checks that the program waits for it, then lets both end.
    // Returns the stand-in's report: its command line and its current folder.
    std::string ReleaseStandIn(CProgramRun& run, const std::string& report)
    {
        // Polls for up to 20000 ms until the report exists and has text; an existing but still
        // empty file does not count.
        EXPECT_TRUE(PumpUntil([&] { return Exists(report) && !ReadFile(report).empty(); }, 20000)) << report;
        // A program that did not wait for the renderer would have ended within these 300 ms, so
        // IsRunning then fails.
        Sleep(300);
        EXPECT_TRUE(run.IsRunning()) << "the program waits for the renderer";
        // Setting the event lets the renderer and then the settings program end; exit code 0 is
        // expected.
        SetEvent(m_hRelease);
        EXPECT_EQ(0, run.Wait());
        // The event is manual-reset, so it must be cleared again or the next renderer of the same
        // test would not wait.
        ResetEvent(m_hRelease);
        return ReadFile(report);
    }

    // The error box the program shows, its text, and the program's end once it is closed.
    std::string TakeErrorBox(CProgramRun& run)
    {
        // The settings program's error boxes carry the caption "Error!".
        const HWND box = run.FindWindow("Error!");
        EXPECT_NE(nullptr, box);
        // Without a box there is nothing to click or read; the empty text makes the caller's
        // comparison fail too.
        if (box == nullptr)
            return std::string();
        const std::string text = GetMessageBoxText(box);
        // Closing the box with OK is what lets the program end, so Wait can check its exit code.
        ClickButton(box, IDOK);
        EXPECT_EQ(0, run.Wait());
        return text;
    }

    CCleanProductRegistry m_Registry;
    CTestFolder m_Folder{"LauncherRuns"};
    // Manual-reset and initially unset; the name lets another process open the same event.
    HANDLE m_hRelease = CreateEventA(nullptr, TRUE, FALSE, "Pondwick renderer stand-in release");
    std::string m_strSaverFolder;
    std::string m_strSaver;
};
}  // namespace

// Each case gives the command line after the program path and the one outcome it must have.
TEST_F(LauncherProgramTest, EverySwitchEndsWithExitCodeZero)
{
    // Dialog: the settings dialog opens without an owner; Renderer: the renderer starts and is
    // waited for; Nothing: the program ends without either.
    enum Expect
    {
        Dialog,
        Renderer,
        Nothing,
    };
    const struct
    {
        const char* arguments;
        Expect expect;
    } cases[] = {
        {"", Dialog},          {" ", Dialog},          {" /c", Dialog},        {" -C", Dialog},
        {" /s", Renderer},     {" /S", Renderer},      {" /x", Renderer},      {" /", Renderer},
        {" /p 1234", Nothing}, {" /p:1234", Nothing},  {" /P1234", Nothing},   {" /p=1234", Nothing},
        {" /t", Nothing},      {" /a", Nothing},       {" text /a 77", Nothing},
    };
    // One renderer copy serves all cases; only its report is deleted between them.
    const std::string report = PutStandIn(m_strSaverFolder);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.arguments);
        // With the report gone, a Nothing case can prove that no renderer ran.
        DeleteFileA(report.c_str());
        CProgramRun run(m_strSaver, c.arguments, m_strSaverFolder);
        ASSERT_TRUE(run.IsStarted());
        switch (c.expect)
        {
        case Dialog:
        {
            const HWND dialog = run.FindWindow(kDialogTitle);
            ASSERT_NE(nullptr, dialog);
            // No window number was given, so the dialog must have no owner window.
            EXPECT_EQ(nullptr, GetWindow(dialog, GW_OWNER));
            ClickButton(dialog, IDCANCEL);
            EXPECT_EQ(0, run.Wait());
            break;
        }
        case Renderer:
            ReleaseStandIn(run, report);
            break;
        case Nothing:
            // The run must end by itself, with code 0 and no report written.
            EXPECT_EQ(0, run.Wait());
            EXPECT_FALSE(Exists(report)) << "the renderer was started";
            break;
        }
    }
}

// Both " /c:N" and " /c N" must make the window N the owner of the settings dialog.
TEST_F(LauncherProgramTest, SettingsDialogBelongsToTheGivenWindow)
{
    // A popup created without WS_VISIBLE, so it stays hidden and only serves as an owner handle.
    const HWND owner = CreateWindowExA(0, "STATIC", "Owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, owner);
    for (const char* form : {" /c:%u", " /c %u"})
    {
        char arguments[64];
        // The handle is written as a decimal number, so the arguments read like " /c:1234".
        snprintf(arguments, sizeof(arguments), form, static_cast<unsigned>(reinterpret_cast<uintptr_t>(owner)));
        CProgramRun run(m_strSaver, arguments, m_strSaverFolder);
        const HWND dialog = run.FindWindow(kDialogTitle);
        ASSERT_NE(nullptr, dialog) << arguments;
        EXPECT_EQ(owner, GetWindow(dialog, GW_OWNER)) << arguments;
        ClickButton(dialog, IDCANCEL);
        EXPECT_EQ(0, run.Wait()) << arguments;
    }
    // Destroyed only after every run has closed its dialog.
    DestroyWindow(owner);
}

// A number that names no window: the dialog opens without an owner, and the log says why.
TEST_F(LauncherProgramTest, SettingsDialogOfAWindowThatDoesNotExistOpensWithoutOwner)
{
    // Two numbers that name no window must each leave their own log line; a bare " /c" must leave
    // none.
    const struct
    {
        const char* arguments;
        const char* logLine;  // "" for none
    } cases[] = {
        {" /c:1234", "The window 1234 of the command line does not exist: the settings dialog opens without an owner\n"},
        {" /c 4294967295", "The window 4294967295 of the command line does not exist: the settings dialog opens "
                           "without an owner\n"},
        {" /c", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.arguments);
        CProgramRun run(m_strSaver, c.arguments, m_strSaverFolder);
        const HWND dialog = run.FindWindow(kDialogTitle);
        ASSERT_NE(nullptr, dialog);
        EXPECT_EQ(nullptr, GetWindow(dialog, GW_OWNER));
        ClickButton(dialog, IDCANCEL);
        EXPECT_EQ(0, run.Wait());
        const std::string log = ReadSettingsLog();
        // A non-empty logLine must appear; for the empty one the log must not mention a missing
        // window at all.
        if (*c.logLine)
            EXPECT_NE(std::string::npos, log.find(c.logLine)) << log;
        else
            EXPECT_EQ(std::string::npos, log.find("does not exist")) << log;
    }
}

// A "LogsRootDir" that names no folder, or one where the log file cannot be written: the log goes
// to the temporary folder, and its first line says which value was refused and why.
TEST_F(LauncherProgramTest, LogsRootDirThatCannotTakeTheLogIsRefusedInTheLogsFirstLine)
{
    // A plain file, so one case names something that exists but is no folder.
    const std::string file = m_strSaverFolder + "\\NotAFolder.txt";
    std::ofstream(file) << "x";
    const struct
    {
        std::string root;
        std::string firstLine;
    } cases[] = {
        {m_strSaverFolder + "\\Missing",
         "Log folder \"" + m_strSaverFolder + "\\Missing\" of \"LogsRootDir\" refused: no such folder; the log is in the "
         "default folder\n"},
        {file, "Log folder \"" + file + "\" of \"LogsRootDir\" refused: it names a file; the log is in the default folder\n"},
        {kUnwritableFolder,
         std::string("Log folder \"") + kUnwritableFolder +
             "\" of \"LogsRootDir\" refused: the log file cannot be written there (error 5); the log is in the default "
             "folder\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.root);
        const CScopedRegistryText logsRoot(kMakerKey, "LogsRootDir", c.root.c_str());
        // The default log in the temporary folder is deleted so its first line comes from this
        // run.
        DeleteFileA((GetTemporaryFolderPath() + "Pondwick 3D Screensaver Settings.log").c_str());
        // " /t" ends without any window or renderer, which is enough to make the program write its
        // log.
        CProgramRun run(m_strSaver, " /t", m_strSaverFolder);
        EXPECT_EQ(0, run.Wait());
        const std::string log = ReadSettingsLog();
        // Only the first line is searched, since the refusal must open the log.
        const size_t firstLineEnd = log.find('\n');
        ASSERT_NE(std::string::npos, firstLineEnd) << log;
        EXPECT_NE(std::string::npos, log.substr(0, firstLineEnd + 1).find(c.firstLine)) << log;
    }
}

// AppPath is preferred to InstallLocation, and with neither the renderer runs in its own folder.
TEST_F(LauncherProgramTest, RendererRunsInTheInstallFolderAndIsWaitedFor)
{
    const std::string appPath = MakeFolder("AppPath");
    const std::string installLocation = MakeFolder("InstallLocation");
    const std::string uninstallEntry = std::string(kUninstallKey) + "\\Pondwick 3D Screensaver_is1";
    const struct
    {
        const char* name;
        bool storeAppPath;
        bool storeInstallLocation;
        std::string folder;
    } cases[] = {
        {"nothing stored: the renderer's own folder", false, false, m_strSaverFolder},
        {"the product's folder", true, false, appPath},
        {"the installer's folder", false, true, installLocation},
        {"the product's folder first", true, true, appPath},
    };
    // The renderer sits only in the Saver folder, so the command line is the same in every case
    // and only its current folder changes.
    const std::string report = PutStandIn(m_strSaverFolder);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh registry object per case, so values stored by earlier cases take no part.
        CCleanProductRegistry registry;
        if (c.storeAppPath)
            WriteRegistryText(HKEY_LOCAL_MACHINE, kProductKey, "AppPath", appPath);
        if (c.storeInstallLocation)
            WriteRegistryText(HKEY_LOCAL_MACHINE, uninstallEntry, "InstallLocation", installLocation);
        DeleteFileA(report.c_str());
        // Started from elsewhere: the current folder plays no part.
        CProgramRun run(m_strSaver, " /s", MakeFolder("Elsewhere"));
        std::istringstream lines(ReleaseStandIn(run, report));
        std::string commandLine, folder;
        std::getline(lines, commandLine);
        std::getline(lines, folder);
        // The renderer's full path, quoted, is its whole command line.
        EXPECT_EQ("\"" + m_strSaverFolder + "\\" + kRendererName + "\"", commandLine);
        // Folder names are compared without case and without a final backslash.
        EXPECT_EQ(0, lstrcmpiA(WithoutFinalBackslash(c.folder).c_str(), WithoutFinalBackslash(folder).c_str()))
            << folder;
    }
}

// From a folder named outside the ANSI code page the renderer beside the program is found and
// started there; the log names both in UTF-8.
TEST_F(LauncherProgramTest, RendererFoundAndStartedFromAFolderOutsideTheCodePage)
{
    // A folder name with characters the ANSI code page cannot hold, so every path here uses the
    // wide APIs.
    const std::wstring name = L"Pr\u00fcfung \u2713 \u65e5\u672c\u8a9e";
    const std::wstring folder = MultiByteToWide(m_strSaverFolder, CP_ACP) + L"\\" + name;
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    const std::wstring saver = folder + L"\\Pondwick 3D Screensaver.scr";
    const std::wstring renderer = folder + L"\\" + MultiByteToWide(kRendererName, CP_ACP);
    const std::wstring report = folder + L"\\StandIn.txt";
    ASSERT_TRUE(CopyFileW(MultiByteToWide(GetSettingsProgramPath(), CP_ACP).c_str(), saver.c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(MultiByteToWide(GetStandInPath(), CP_ACP).c_str(), renderer.c_str(), FALSE));

    CProgramRun run(saver, L" /s", MultiByteToWide(MakeFolder("Elsewhere"), CP_ACP));
    ASSERT_TRUE(run.IsStarted());
    // Reads up to 4096 bytes of the report; empty while the file is missing or still unwritten.
    const auto reported = [&] {
        std::string text;
        if (FILE* file = _wfopen(report.c_str(), L"r"))
        {
            char buffer[4096];
            text.assign(buffer, fread(buffer, 1, sizeof(buffer), file));
            fclose(file);
        }
        return text;
    };
    // The same wait and release as ReleaseStandIn, done here with a wide report path.
    EXPECT_TRUE(PumpUntil([&] { return !reported().empty(); }, 20000));
    SetEvent(m_hRelease);
    EXPECT_EQ(0, run.Wait());
    ResetEvent(m_hRelease);

    // The report and the log must both give the folder in UTF-8 to match.
    const std::string folderUtf8 = WideToMultiByte(folder, CP_UTF8);
    std::istringstream lines(reported());
    std::string commandLine, currentFolder;
    std::getline(lines, commandLine);
    std::getline(lines, currentFolder);
    EXPECT_EQ("\"" + WideToMultiByte(renderer, CP_UTF8) + "\"", commandLine);
    EXPECT_EQ(folderUtf8, WithoutFinalBackslash(currentFolder));
    const std::string log = ReadSettingsLog();
    // The renderer must be found beside the program, and the log must name it and the folder it
    // runs in.
    EXPECT_EQ(std::string::npos, log.find("not found")) << log;
    EXPECT_NE(std::string::npos, log.find("Starting \"" + WideToMultiByte(renderer, CP_UTF8) + "\" in " + folderUtf8))
        << log;
    // Files go first, since RemoveDirectoryW removes only an empty folder.
    DeleteFileW(report.c_str());
    DeleteFileW(renderer.c_str());
    DeleteFileW(saver.c_str());
    RemoveDirectoryW(folder.c_str());
}

// The renderer sits only in the folder a registry value names; each case stores one value under
// one key.
TEST_F(LauncherProgramTest, RendererFoundThroughTheInstallation)
{
    const std::string uninstall = std::string(kUninstallKey) + "\\Pondwick 3D Screensaver";
    const struct
    {
        const char* name;
        std::string key;
        const char* value;
        bool finalBackslash;
    } cases[] = {
        {"the product's folder", kProductKey, "AppPath", false},
        {"the product's folder with a final backslash", kProductKey, "AppPath", true},
        {"the installer's folder", uninstall + "_is1", "InstallLocation", false},
        {"the bundle installer's folder", uninstall + " and Animated Wallpaper_is1", "InstallLocation", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CCleanProductRegistry registry;
        const std::string folder = MakeFolder("Installed");
        const std::string stored = folder + (c.finalBackslash ? "\\" : "");
        WriteRegistryText(HKEY_LOCAL_MACHINE, c.key, c.value, stored);
        const std::string report = PutStandIn(folder);
        CProgramRun run(m_strSaver, " /s", m_strSaverFolder);
        std::istringstream lines(ReleaseStandIn(run, report));
        std::string commandLine;
        std::getline(lines, commandLine);
        EXPECT_EQ("\"" + stored + "\\" + kRendererName + "\"", commandLine);
        // The renderer copy is removed so the folder holds none after this case.
        DeleteFileA((folder + "\\" + kRendererName).c_str());
    }
}

TEST_F(LauncherProgramTest, RendererThatIsNotThereIsReported)
{
    const std::string workingFolder = MakeFolder("Working");
    const struct
    {
        const char* name;
        bool folderOfThatName;
        bool standInInWorkingFolder;
    } cases[] = {
        {"nowhere", false, false},
        {"a folder of the renderer's name beside the program", true, false},
        {"only in the current folder, where a planted file would lie", false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The report a renderer started from the working folder would write; its absence proves
        // nothing ran there.
        const std::string planted = workingFolder + "\\StandIn.txt";
        if (c.folderOfThatName)
            CreateDirectoryA((m_strSaverFolder + "\\" + kRendererName).c_str(), nullptr);
        if (c.standInInWorkingFolder)
            PutStandIn(workingFolder);
        // The program is started with the working folder current, so a renderer found only there
        // would be started from it.
        CProgramRun run(m_strSaver, " /s", workingFolder);
        EXPECT_EQ(kNotFound, TakeErrorBox(run));
        EXPECT_FALSE(Exists(planted)) << "nothing is started";
        // Both plants are removed so each case begins with neither of them.
        RemoveDirectoryA((m_strSaverFolder + "\\" + kRendererName).c_str());
        DeleteFileA((workingFolder + "\\" + kRendererName).c_str());
    }
}

TEST_F(LauncherProgramTest, RendererThatCannotStartIsReportedWithTheSystemError)
{
    // Text under the renderer's name: it is found but cannot be started, so the box must carry a
    // system error code.
    m_Folder.WriteFile("Saver\\Pondwick 3D Screensaver.exe", "not a program");
    CProgramRun run(m_strSaver, " /s", m_strSaverFolder);
    const std::string text = TakeErrorBox(run);
    const std::string head = "Can't start the screensaver! Error code: ";
    const std::string tail = ". Please try to restart your computer.";
    // The text must be longer than the fixed head and tail together, so at least one character is
    // left for the code.
    ASSERT_GT(text.size(), head.size() + tail.size()) << text;
    EXPECT_EQ(head, text.substr(0, head.size()));
    EXPECT_EQ(tail, text.substr(text.size() - tail.size()));
    const std::string code = text.substr(head.size(), text.size() - head.size() - tail.size());
    // The middle part must read as a decimal number above 0.
    EXPECT_GT(strtoul(code.c_str(), nullptr, 10), 0ul) << code;
}

TEST(SettingsProgramResources, DialogsIconPreviewPictureAndProductName)
{
    // Loaded as a data file, so its resources can be read without running its code.
    const HMODULE program = LoadLibraryExA(GetSettingsProgramPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, program);
    EXPECT_NE(nullptr, FindResourceA(program, MAKEINTRESOURCEA(2003), MAKEINTRESOURCEA(5)));
    EXPECT_NE(nullptr, FindResourceA(program, MAKEINTRESOURCEA(162), MAKEINTRESOURCEA(5)));
    EXPECT_NE(nullptr, FindResourceA(program, MAKEINTRESOURCEA(150), "JPEGFILE")) << "the preview picture";
    char name[64] = {};
    // String 1 must hold the product name; a return of 0 means it was not found.
    EXPECT_GT(LoadStringA(program, 1, name, sizeof(name)), 0);
    EXPECT_STREQ("Pondwick 3D Screensaver", name);
    // The icon comes in the sizes of the caption, the taskbar and the screensaver list.
    for (const int size : {16, 32, 48, 256})
    {
        // Loads icon 100 at each listed size and checks the width of the color bitmap it gives.
        const HICON icon = static_cast<HICON>(LoadImageA(program, MAKEINTRESOURCEA(100), IMAGE_ICON, size, size, 0));
        ASSERT_NE(nullptr, icon) << size;
        ICONINFO info = {};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP bitmap = {};
        GetObjectA(info.hbmColor, sizeof(bitmap), &bitmap);
        EXPECT_EQ(size, bitmap.bmWidth);
        // GetIconInfo hands out copies of both bitmaps, which the caller must delete.
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
    FreeLibrary(program);
}
