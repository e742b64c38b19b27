// The places a program file is looked for, against registry entries and folders of the test's own,
// and the relaunch for a missing scene pack through the test's system calls.
#include "Engine/Shell/ProgramFiles.h"

#include "Engine/Utils/Registry.h"
#include "Engine/Utils/SystemHelpers.h"
#include "FakeShellSystem.h"
#include "LogCapture.h"
#include "TestFolder.h"
#include "TestProductIdentity.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// The full name builds the installer keys below and, through TestProductKeyOf, the product key;
// the id names the scene pack and the Program Files folder.
const char kFullProductName[] = "ProgramFilesTest 3D Screensaver";
const char kProductId[] = "programfilestest";
const std::string kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
// The same suffixes CProgramFiles appends to the uninstall key.
const std::string kInstallerKey = kUninstallKey + kFullProductName + "_is1";
const std::string kBundleKey = kUninstallKey + kFullProductName + " and Animated Wallpaper_is1";

std::string FullPath(const std::string& path)
{
    char full[MAX_PATH] = {};
    GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
    return full;
}

// Creates an empty file or empties an existing one; a failing ASSERT ends only this helper, not
// the test.
void Touch(const std::string& path)
{
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file) << path;
    CloseHandle(file);
}

void DeleteKey(const std::string& key, REGSAM view)
{
    // The result is ignored because the key may not exist.
    RegDeleteKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), view, 0);
}

class ProgramFiles : public ::testing::Test
{
protected:
    // The path strings are built from the folders, which works only because the folders are
    // declared before them.
    ProgramFiles()
        : m_Current("ProgramFilesCurrent"), m_Install("ProgramFilesInstall"), m_Bundle("ProgramFilesBundle"),
          m_strCurrent(FullPath(m_Current.GetPath())), m_strInstall(FullPath(m_Install.GetPath())),
          m_strBundle(FullPath(m_Bundle.GetPath()))
    {
        // Cleaning before the test removes entries left from any earlier run.
        Clean();
        GetCurrentDirectoryA(MAX_PATH, m_szPreviousFolder);
        // The current folder is switched to a test folder so the last candidate points there.
        SetCurrentDirectoryA(m_strCurrent.c_str());
    }
    ~ProgramFiles() override
    {
        SetCurrentDirectoryA(m_szPreviousFolder);
        Clean();
        // Files placed next to the program lie outside the test folders, so they are deleted one
        // by one.
        for (const std::string& file : m_ProgramFolderFiles)
            DeleteFileA(file.c_str());
    }

    static void Clean()
    {
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, TestProductKeyOf(kFullProductName).c_str());
        for (const std::string& key : {kInstallerKey, kBundleKey})
        {
            // Both views are cleaned because the tests write the installer key in either one.
            DeleteKey(key, KEY_WOW64_32KEY);
            DeleteKey(key, KEY_WOW64_64KEY);
        }
    }
    static void Write(const std::string& key, const char* name, const std::string& value, RegistryView view)
    {
        ASSERT_EQ(S_OK, RegistryWriteString(HKEY_LOCAL_MACHINE, key, name, value, view));
    }
    std::string InProgramFolder(const std::string& name)
    {
        const std::string path = GetModuleDirectory() + name;
        m_ProgramFolderFiles.push_back(path);
        Touch(path);
        return path;
    }

    CFakeShellSystem m_System;
    // m_Files is built with m_System, which is declared, and so constructed, before it.
    CProgramFiles m_Files{m_System, MakeTestIdentity("ProgramFilesTest", kProductId)};
    CTestFolder m_Current;
    CTestFolder m_Install;
    CTestFolder m_Bundle;
    // Full paths: the tests run in the current test folder.
    const std::string m_strCurrent;
    const std::string m_strInstall;
    const std::string m_strBundle;
    std::vector<std::string> m_ProgramFolderFiles;
    char m_szPreviousFolder[MAX_PATH] = {};
};
}  // namespace

TEST_F(ProgramFiles, FirstExistingPlaceWins)
{
    const std::string& install = m_strInstall;
    const std::string& bundle = m_strBundle;
    const std::string& current = m_strCurrent;
    Write(kInstallerKey, "InstallLocation", install, RegistryView::Force32);
    Write(kBundleKey, "InstallLocation", bundle, RegistryView::Force32);
    // everywhere.dat and installed.dat exist in the current, install and bundle folders; only
    // everywhere.dat also sits next to the program.
    for (const std::string& folder : {current, install, bundle})
    {
        Touch(folder + "\\everywhere.dat");
        Touch(folder + "\\installed.dat");
    }
    const std::string programFolder = InProgramFolder("everywhere.dat");
    Touch(bundle + "\\bundled.dat");
    Touch(current + "\\current.dat");
    CreateDirectoryA((current + "\\folder.dat").c_str(), nullptr);

    const struct
    {
        const char* name;
        std::string expected;
    } cases[] = {
        {"everywhere.dat", programFolder},
        {"installed.dat", install + "\\installed.dat"},
        {"bundled.dat", bundle + "\\bundled.dat"},
        {"current.dat", current + "\\current.dat"},
        // A folder of the name counts as found.
        {"folder.dat", current + "\\folder.dat"},
        {"nowhere.dat", ""},
    };
    // Each name resolves to the earliest candidate holding it: the program folder, then the
    // installer entry, the bundle entry, and the current folder.
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, m_Files.FindProgramFile(c.name)) << c.name;
}

TEST_F(ProgramFiles, StoredAppPathStandsForTheInstallation)
{
    const std::string& install = m_strInstall;
    const std::string& appPath = m_strBundle;
    Write(kInstallerKey, "InstallLocation", install, RegistryView::Force32);
    Write(TestProductKeyOf(kFullProductName), "AppPath", appPath, RegistryView::Force64);
    Touch(install + "\\installed.dat");

    // The installer's entries are not read at all, even for a file that is not in "AppPath".
    EXPECT_EQ("", m_Files.FindProgramFile("installed.dat"));
    // The candidates still list the AppPath folder, though the file is not there.
    const std::vector<std::string> candidates = m_Files.GetCandidates("installed.dat");
    EXPECT_NE(candidates.end(), std::find(candidates.begin(), candidates.end(), appPath + "\\installed.dat"));
    for (const std::string& candidate : candidates)
        EXPECT_EQ(std::string::npos, candidate.find(install)) << candidate;
}

TEST_F(ProgramFiles, InstallerEntriesAreReadInTheThirtyTwoBitView)
{
    const std::string& install = m_strInstall;
    Touch(install + "\\installed.dat");
    // Where a 64-bit installer would have written it: not where the 32-bit installer writes.
    Write(kInstallerKey, "InstallLocation", install, RegistryView::Force64);
    EXPECT_EQ("", m_Files.FindProgramFile("installed.dat"));
    Write(kInstallerKey, "InstallLocation", install, RegistryView::Force32);
    // The same value in the 32-bit view is found.
    EXPECT_EQ(install + "\\installed.dat", m_Files.FindProgramFile("installed.dat"));
}

TEST_F(ProgramFiles, CandidatesComeInTheirOrder)
{
    // The drives need not exist, since candidates are listed without being checked.
    Write(kInstallerKey, "InstallLocation", "I:\\Installed", RegistryView::Force32);
    Write(kBundleKey, "InstallLocation", "B:\\Bundle", RegistryView::Force32);
    const std::vector<std::string> candidates = m_Files.GetCandidates("pack.sss");
    // Five: the program folder, the two installer entries, Program Files and the current folder.
    ASSERT_EQ(5u, candidates.size());
    EXPECT_EQ(GetModuleDirectory() + "pack.sss", candidates[0]);
    EXPECT_EQ("I:\\Installed\\pack.sss", candidates[1]);
    EXPECT_EQ("B:\\Bundle\\pack.sss", candidates[2]);
    // Program Files lies elsewhere on each machine, so only the end of the path is compared.
    EXPECT_NE(std::string::npos, candidates[3].find("\\programfilestest\\pack.sss")) << candidates[3];
    EXPECT_EQ(m_strCurrent + "\\pack.sss", candidates[4]);
}

TEST_F(ProgramFiles, ScenePackFolderEndsWithItsBackslash)
{
    Touch(m_strCurrent + "\\programfilestest.sss");
    // Found in the current folder, so FolderOf keeps the backslash and no process is started.
    EXPECT_EQ(m_strCurrent + "\\", m_Files.GetScenePackDirectory());
    EXPECT_TRUE(m_System.Starts.empty());
}

TEST_F(ProgramFiles, MissingScenePackStartsTheProgramAgainForTheMessageAndEnds)
{
    const CLogCapture log;
    int exitCode = -1;
    // The fake shell system ends the process by throwing CProcessExit, which carries the exit
    // code.
    try
    {
        m_Files.GetScenePackDirectory();
    }
    catch (const CProcessExit& exit)
    {
        exitCode = exit.exitCode;
    }
    EXPECT_EQ(1, exitCode);
    ASSERT_EQ(1u, m_System.Starts.size());
    EXPECT_EQ("\"" + GetModulePath() + "\" /SHOWNORES", m_System.Starts[0].commandLine);
    // The error must be the last line in the log, written before the log is closed for the
    // relaunch.
    const std::string text = log.UnstampedText();
    const std::string last = "ERROR: Can't find external SSS file\n";
    ASSERT_GE(text.size(), last.size());
    EXPECT_EQ(last, text.substr(text.size() - last.size())) << text;
}

TEST_F(ProgramFiles, FailedRelaunchLeavesAnEmptyFolder)
{
    // With the start failing, no exit is thrown, and the method returns empty after one attempt.
    m_System.bStartWorks = false;
    EXPECT_EQ("", m_Files.GetScenePackDirectory());
    EXPECT_EQ(1u, m_System.Starts.size());
}
