// One instance a mode: the named objects between two guards of this process (the other instance
// on a thread of its own where it must answer), the log line of each way a start goes, and the
// ending of other copies of a program, installed anywhere, among real processes started by the test.
#include "Engine/Shell/InstanceGuard.h"

#include "FakeShellSystem.h"
#include "LogCapture.h"
#include "TestFolder.h"
#include "TestProductIdentity.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace
{
std::string FullPath(const std::string& path)
{
    char full[MAX_PATH] = {};
    GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
    return full;
}

class InstanceGuard : public ::testing::Test
{
protected:
    CInstanceGuard MakeGuard() { return CInstanceGuard(m_System, m_Names, m_Sleep); }

    CFakeShellSystem m_System;
    const SInstanceNames m_Names = MakeTestIdentity("InstanceTest", "instancetest").instanceNames;
    std::vector<DWORD> m_Sleeps;
    std::function<void(DWORD)> m_Sleep = [this](DWORD milliseconds) { m_Sleeps.push_back(milliseconds); };
};

// A copy of a waiting program, started (holding the mutex when one is named); ended by the
// destructor when still running.
class CWaitingProcess
{
public:
    CWaitingProcess(const std::string& folder, const std::string& name, const char* program = SHELL_WAITING_PROGRAM,
                    const std::string& mutex = "")
        : m_strPath(folder + "\\" + name)
    {
        CreateDirectoryA(folder.c_str(), nullptr);
        CopyFileA(program, m_strPath.c_str(), FALSE);
        std::string commandLine = "\"" + m_strPath + "\" 60000" + (mutex.empty() ? "" : " " + mutex);
        STARTUPINFOA startup = {};
        startup.cb = sizeof(startup);
        CreateProcessA(m_strPath.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &m_Process);
    }
    ~CWaitingProcess()
    {
        if (m_Process.hProcess)
        {
            TerminateProcess(m_Process.hProcess, 0);
            WaitForSingleObject(m_Process.hProcess, 5000);
            CloseHandle(m_Process.hThread);
            CloseHandle(m_Process.hProcess);
        }
        DeleteFileA(m_strPath.c_str());
    }

    bool IsStarted() const { return m_Process.hProcess != nullptr; }
    DWORD GetProcessId() const { return m_Process.dwProcessId; }
    const std::string& GetPath() const { return m_strPath; }
    // The exit code once it ended within the wait, STILL_ACTIVE while it runs.
    DWORD ExitCodeAfter(DWORD milliseconds) const
    {
        WaitForSingleObject(m_Process.hProcess, milliseconds);
        DWORD code = 0;
        GetExitCodeProcess(m_Process.hProcess, &code);
        return code;
    }

private:
    std::string m_strPath;
    PROCESS_INFORMATION m_Process = {};
};

// The shell's calls of the test's fake, but for the ending of a process, which is real.
class CEndingShellSystem : public CFakeShellSystem
{
public:
    bool TerminateProcess(DWORD processId, UINT exitCode) override
    {
        CFakeShellSystem::TerminateProcess(processId, exitCode);
        return GetRealShellSystem().TerminateProcess(processId, exitCode);
    }
};

// The named mutex exists, checked every 50 ms for up to ten seconds.
bool MutexAppears(const std::string& name)
{
    for (int attempt = 0; attempt < 200; ++attempt)
    {
        if (const HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, name.c_str()))
        {
            CloseHandle(mutex);
            return true;
        }
        Sleep(50);
    }
    return false;
}
}  // namespace

TEST_F(InstanceGuard, ScreensaverAndWallpaperRunSideBySideAndTheScreensaverPausesTheWallpaper)
{
    CInstanceGuard wallpaper = MakeGuard();
    ASSERT_TRUE(wallpaper.Acquire(true));
    EXPECT_FALSE(wallpaper.IsScreensaverRunning());
    EXPECT_FALSE(wallpaper.IsPauseRequested());

    CInstanceGuard screensaver = MakeGuard();
    ASSERT_TRUE(screensaver.Acquire(false));
    EXPECT_TRUE(wallpaper.IsScreensaverRunning());
    EXPECT_TRUE(wallpaper.IsPauseRequested());
    EXPECT_FALSE(wallpaper.IsPauseRequested()) << "the event resets itself";
    EXPECT_FALSE(wallpaper.IsCloseRequested());
    EXPECT_FALSE(screensaver.IsCloseRequested());
    EXPECT_EQ(nullptr, screensaver.GetPauseEvent()) << "a screensaver keeps no pause event";
    EXPECT_TRUE(m_Sleeps.empty());
    EXPECT_TRUE(m_System.Terminated.empty());

    const CLogCapture log;
    wallpaper.LogStart();
    screensaver.LogStart();
    EXPECT_EQ("", log.Text()) << "neither met another instance";
}

TEST_F(InstanceGuard, RunningInstanceThatClosesOnItsEventMakesWay)
{
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    bool closeSeen = false;
    std::thread first([&] {
        CInstanceGuard guard(m_System, m_Names, m_Sleep);
        guard.Acquire(false);
        SetEvent(ready);
        closeSeen = WaitForSingleObject(guard.GetCloseEvent(), 10000) == WAIT_OBJECT_0;
    });
    WaitForSingleObject(ready, 10000);

    CInstanceGuard second = MakeGuard();
    EXPECT_TRUE(second.Acquire(false));
    first.join();
    CloseHandle(ready);
    EXPECT_TRUE(closeSeen);
    EXPECT_TRUE(m_Sleeps.empty()) << "no forced retries";
    EXPECT_TRUE(m_System.Terminated.empty());

    const CLogCapture log;
    second.LogStart();
    EXPECT_EQ("Another screensaver was running: it ended when asked\n", log.UnstampedText());
}

// A newcomer that cannot have its way ends and says so; the running one keeps running once it
// answers again, rather than follow the newcomer out.
TEST_F(InstanceGuard, RunningInstanceThatHangsIsForcedAndThenTriedTenTimes)
{
    auto first = std::make_unique<CInstanceGuard>(m_System, m_Names, m_Sleep);
    ASSERT_TRUE(first->Acquire(false));
    bool askedBeforeForced = false;
    CInstanceGuard second(m_System, m_Names, [&](DWORD milliseconds) {
        if (m_Sleeps.empty() && first->IsCloseRequested())
        {
            askedBeforeForced = true;
            SetEvent(first->GetCloseEvent());
        }
        m_Sleeps.push_back(milliseconds);
    });
    EXPECT_FALSE(second.Acquire(false));
    EXPECT_TRUE(askedBeforeForced) << "asked first";
    EXPECT_EQ(std::vector<DWORD>(10, 500), m_Sleeps);
    EXPECT_EQ(nullptr, second.GetCloseEvent());
    EXPECT_FALSE(first->IsCloseRequested()) << "the request is taken back";
    const CLogCapture log;
    second.LogStart();
    EXPECT_EQ("Another screensaver is still running and could not be ended: this one ends\n", log.UnstampedText());

    // Once the first is gone, a newcomer starts at once.
    first.reset();
    m_Sleeps.clear();
    CInstanceGuard third = MakeGuard();
    EXPECT_TRUE(third.Acquire(false));
    EXPECT_TRUE(m_Sleeps.empty());
}

// The same program installed in two folders: the newcomer ends the running one that does not
// answer (still loading, say) as it would a copy from its own folder, and starts.
TEST_F(InstanceGuard, HangingInstanceInstalledInAnotherFolderIsEndedAndTheNewcomerStarts)
{
    CTestFolder folder("InstanceGuardInstallations");
    const std::string here = FullPath(folder.GetPath());
    const CWaitingProcess running(here + "\\First", "Waiting 3D Screensaver.exe", SHELL_WAITING_PROGRAM,
                                  m_Names.strScreensaverMutex);
    ASSERT_TRUE(running.IsStarted());
    ASSERT_TRUE(MutexAppears(m_Names.strScreensaverMutex));
    CEndingShellSystem system;
    system.strProgramPath = here + "\\Second\\Waiting 3D Screensaver.exe";
    CreateDirectoryA((here + "\\Second").c_str(), nullptr);
    ASSERT_TRUE(CopyFileA(SHELL_WAITING_PROGRAM, system.strProgramPath.c_str(), FALSE));

    CInstanceGuard newcomer(system, m_Names, m_Sleep);
    EXPECT_TRUE(newcomer.Acquire(false));
    EXPECT_EQ(std::vector<DWORD>{running.GetProcessId()}, system.Terminated);
    EXPECT_EQ(9u, running.ExitCodeAfter(5000));
    const CLogCapture log;
    newcomer.LogStart();
    EXPECT_EQ("Another screensaver did not end when asked; copies of this program ended: 1\n", log.UnstampedText());
}

// A copy of the program itself is ended from any folder; another program never, whatever its name
// (a copy of another maker's screensaver, even named as ours).
TEST_F(InstanceGuard, OnlyOtherCopiesOfTheProgramItselfAreEnded)
{
    CTestFolder folder("InstanceGuardPrograms");
    const std::string here = FullPath(folder.GetPath());
    const struct
    {
        const char* folder;
        const char* name;
        const char* program;
        bool ended;
    } cases[] = {
        {"", "Pondwick 3D Screensaver.exe", SHELL_WAITING_PROGRAM, true},
        {"\\Elsewhere", "Pondwick 3D Screensaver.exe", SHELL_WAITING_PROGRAM, true},
        {"\\Renamed", "Waiting Screensaver.exe", SHELL_WAITING_PROGRAM, true},
        {"", "Other Screensaver.exe", SHELL_OTHER_MAKER_PROGRAM, false},
        {"\\OtherMaker", "Pondwick 3D Screensaver.exe", SHELL_OTHER_MAKER_PROGRAM, false},
    };
    std::vector<std::unique_ptr<CWaitingProcess>> processes;
    for (const auto& c : cases)
    {
        processes.push_back(std::make_unique<CWaitingProcess>(here + c.folder, c.name, c.program));
        ASSERT_TRUE(processes.back()->IsStarted()) << c.folder << c.name;
    }

    EXPECT_EQ(3, KillOtherInstances(GetRealShellSystem(), processes[0]->GetPath()));
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const DWORD exitCode = processes[i]->ExitCodeAfter(cases[i].ended ? 5000 : 200);
        EXPECT_EQ(cases[i].ended ? 9u : DWORD(STILL_ACTIVE), exitCode) << cases[i].folder << cases[i].name;
    }
}

TEST_F(InstanceGuard, TestProgramIsNotStartedByExplorer)
{
    EXPECT_FALSE(IsStartedByExplorer());
}
