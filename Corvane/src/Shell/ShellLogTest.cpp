// Where the renderer's log goes: the switch, the override folder and the default folder per mode.
#include "Engine/Shell/ShellLog.h"
#include "Engine/Utils/SystemHelpers.h"

#include "LogCapture.h"
#include "TestFolder.h"
#include "UnwritableFolder.h"

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstdio>

// Each case feeds the switch text, the override folder and the mode to ChooseShellLogPath, with
// the file name from ShellLogFileName. An empty expected path means logging is off. Only the exact
// text "1" turns logging off, and it wins over an override folder. "D:\\Logs" and "D:\\Logs\\"
// both give "D:\\Logs\\Pondwick.log", so a trailing backslash is not doubled. The default folder
// is given as text that already ends in a backslash.
TEST(ShellLog, PathFollowsTheSwitchAndTheOverrideFolder)
{
    const std::string defaultFolder = "C:\\users\\me\\AppData\\Local\\Brightmoor\\Pondwick 3D Screensaver\\";
    const struct
    {
        const char* disableLogging;
        const char* logsRootDir;
        bool wallpaper;
        std::string expected;
    } cases[] = {
        {"", "", false, defaultFolder + "Pondwick.log"},
        {"", "", true, defaultFolder + "Pondwick Wallpaper.log"},
        {"", "D:\\Logs", false, "D:\\Logs\\Pondwick.log"},
        {"", "D:\\Logs\\", false, "D:\\Logs\\Pondwick.log"},
        {"", "D:\\Logs", true, "D:\\Logs\\Pondwick Wallpaper.log"},
        {"1", "", false, ""},
        {"1", "D:\\Logs", true, ""},
        // Only the exact text switches logging off.
        {"1 ", "D:\\Logs", false, "D:\\Logs\\Pondwick.log"},
        {"0", "", false, defaultFolder + "Pondwick.log"},
        {"true", "", false, defaultFolder + "Pondwick.log"},
    };
    for (const auto& c : cases)
    {
        // The streamed inputs name the failing case; the wallpaper flag prints as 0 or 1.
        EXPECT_EQ(c.expected, ChooseShellLogPath(c.disableLogging, c.logsRootDir, defaultFolder,
                                                 ShellLogFileName("Pondwick", c.wallpaper)))
            << "\"" << c.disableLogging << "\", \"" << c.logsRootDir << "\", " << c.wallpaper;
    }
}

// AcceptLogsRootDir returns the folder when it can take the log file. Otherwise it returns empty
// and writes one line naming the folder, the setting, the reason and the fallback. An empty root
// is neither accepted nor refused: both results stay empty.
TEST(ShellLog, LogsRootDirThatCannotTakeTheLogIsRefusedWithItsLine)
{
    // A real folder for the accepted case; the file written inside it gives a path that names a
    // file rather than a folder.
    const CTestFolder folder("ShellLogRoot");
    const std::string file = folder.WriteFile("log.txt", "x");
    // The expected "error 5" for this folder is the Windows access-denied code.
    const std::string unwritable = kUnwritableFolder;
    const struct
    {
        std::string root;
        std::string accepted;
        std::string refusal;
    } cases[] = {
        {"", "", ""},
        {folder.GetPath(), folder.GetPath(), ""},
        {folder.GetPath() + "\\Missing", "",
         "Log folder \"" + folder.GetPath() + "\\Missing\" of \"LogsRootDir\" refused: no such folder; the log is in the "
         "default folder\n"},
        {file, "", "Log folder \"" + file + "\" of \"LogsRootDir\" refused: it names a file; the log is in the default folder\n"},
        // A folder like any other by its attributes, where no file can be made.
        {unwritable, "",
         "Log folder \"" + unwritable +
             "\" of \"LogsRootDir\" refused: the log file cannot be written there (error 5); the log is in the default "
             "folder\n"},
    };
    for (const auto& c : cases)
    {
        // Starts empty for each case, so an accepted root must leave it empty.
        std::string refusal;
        // An accepted root comes back exactly as given, with no backslash added.
        EXPECT_EQ(c.accepted, AcceptLogsRootDir(c.root, "Pondwick.log", refusal)) << c.root;
        EXPECT_EQ(c.refusal, refusal) << c.root;
    }
}

// GetDefaultLogFolder joins the relative folder to the user's local AppData, ends it with a
// backslash and makes the folder.
TEST(ShellLog, DefaultFolderIsTheUsersOwnBesideTheTangentCache)
{
    char appData[MAX_PATH] = {};
    // SHGetFolderPathA gives the folder without a trailing backslash, hence the separator added
    // below.
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData)));
    const std::string expected = std::string(appData) + "\\Brightmoor\\ShellLogTest 3D Screensaver\\";
    // Clears a folder left by an earlier run, so the check below sees a folder the call made.
    // RemoveDirectoryA only removes an empty folder.
    RemoveDirectoryA(expected.c_str());

    EXPECT_EQ(expected, GetDefaultLogFolder("Brightmoor\\ShellLogTest 3D Screensaver", "ShellLogTest.log"));
    const DWORD attributes = GetFileAttributesA(expected.c_str());
    // INVALID_FILE_ATTRIBUTES means nothing is there; the directory bit tells a folder from a file
    // of that name.
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) << "not made";
    // The log file goes first because RemoveDirectoryA fails on a folder that is not empty.
    DeleteFileA((expected + "ShellLogTest.log").c_str());
    RemoveDirectoryA(expected.c_str());
}

// A default folder that cannot be had (a file has its name, or the folder on its way) leaves the log
// in the temporary folder, and the line that says why goes into the log's first lines.
TEST(ShellLog, DefaultFolderThatCannotBeMadeGivesTheTemporaryFolderWithItsLine)
{
    char appData[MAX_PATH] = {};
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData)));
    const std::string blocked = std::string(appData) + "\\Brightmoor\\ShellLogTest Blocked";
    // Makes the parent so fopen can create the blocking file; it does no harm if the parent
    // already exists.
    SHCreateDirectoryExA(nullptr, (std::string(appData) + "\\Brightmoor").c_str(), nullptr);
    RemoveDirectoryA(blocked.c_str());
    // A file under the folder's name blocks both that folder and any folder beneath it.
    FILE* const file = std::fopen(blocked.c_str(), "wb");
    ASSERT_NE(nullptr, file);
    std::fclose(file);
    // The second expected line stops before the error number, so it is matched as a prefix.
    const struct
    {
        const char* folder;
        std::string line;
    } cases[] = {
        {"Brightmoor\\ShellLogTest Blocked",
         "Log folder \"" + blocked + "\" refused: it names a file; the log is in the temporary folder\n"},
        {"Brightmoor\\ShellLogTest Blocked\\Inner",
         "Log folder \"" + blocked + "\\Inner\" refused: it cannot be made (error "},
    };
    for (const auto& c : cases)
    {
        std::string refusal;
        EXPECT_EQ(GetTemporaryFolder(), GetDefaultLogFolder(c.folder, "ShellLogTest.log", &refusal)) << c.folder;
        // rfind from position 0 returns 0 only when refusal starts with the expected line.
        EXPECT_EQ(0u, refusal.rfind(c.line, 0)) << refusal;
        // The only newline must be the last character.
        EXPECT_EQ(refusal.size() - 1, refusal.find('\n')) << "one line: " << refusal;
    }
    // Only the blocking file is removed; the parent folder stays.
    DeleteFileA(blocked.c_str());
}

// A default folder that exists but takes no file leaves the log in the temporary folder too.
TEST(ShellLog, DefaultFolderThatCannotTakeTheLogGivesTheTemporaryFolderWithItsLine)
{
    const std::string unwritable = kUnwritableFolder;
    // The index just past the first backslash, so "C:\\Locked\\Logs" splits into base "C:\\" and
    // relative "Locked\\Logs". Joined again, they rebuild the unwritable folder.
    const size_t drive = unwritable.find('\\') + 1;
    std::string refusal;
    EXPECT_EQ(GetTemporaryFolder(),
              GetDefaultLogFolderIn(unwritable.substr(0, drive), unwritable.substr(drive), "Pondwick.log", &refusal));
    EXPECT_EQ("Log folder \"" + unwritable +
                  "\" refused: the log file cannot be written there (error 5); the log is in the temporary folder\n",
              refusal);
}

TEST(ShellLog, FirstLinesNameTheProgramItsArchitectureAndBuild)
{
    const CLogCapture log;
    LogShellStartLines("Pondwick 3D Screensaver", "2.1", "pondwick_14");
    const std::string text = log.UnstampedText();
    // Position 0: the text starts with the name and version, then "("; what is inside the
    // parentheses is not fixed.
    EXPECT_EQ(0u, text.find("Pondwick 3D Screensaver 2.1 (")) << text;
    // Holds only when the test itself is built for x64.
    EXPECT_NE(std::string::npos, text.find(")\nArchitecture: x64\nBuild Hash: pondwick_14\n")) << text;
}
