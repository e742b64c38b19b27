// One instance a mode: the named objects between two guards of this process (the other instance
// on a thread of its own where it must answer), and the ending of other copies of a program among
// real processes started by the test.
#include "Engine/Shell/InstanceGuard.h"

#include "FakeShellSystem.h"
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

// A copy of the waiting program, started; ended by the destructor when still running.
class CWaitingProcess
{
public:
    CWaitingProcess(const std::string& folder, const std::string& name) : m_strPath(folder + "\\" + name)
    {
        CreateDirectoryA(folder.c_str(), nullptr);
        CopyFileA(SHELL_WAITING_PROGRAM, m_strPath.c_str(), FALSE);
        std::string commandLine = "\"" + m_strPath + "\" 60000";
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
}

TEST_F(InstanceGuard, RunningInstanceThatHangsIsForcedAndThenTriedTenTimes)
{
    auto first = std::make_unique<CInstanceGuard>(m_System, m_Names, m_Sleep);
    ASSERT_TRUE(first->Acquire(false));
    CInstanceGuard second = MakeGuard();
    EXPECT_FALSE(second.Acquire(false));
    EXPECT_TRUE(first->IsCloseRequested()) << "asked first";
    EXPECT_EQ(std::vector<DWORD>(10, 500), m_Sleeps);
    EXPECT_EQ(nullptr, second.GetCloseEvent());

    // Once the first is gone, a newcomer starts at once.
    first.reset();
    m_Sleeps.clear();
    CInstanceGuard third = MakeGuard();
    EXPECT_TRUE(third.Acquire(false));
    EXPECT_TRUE(m_Sleeps.empty());
}

TEST_F(InstanceGuard, OnlyOtherCopiesOfTheProgramItselfAreEnded)
{
    CTestFolder folder("InstanceGuardPrograms");
    const std::string here = FullPath(folder.GetPath());
    CWaitingProcess copy(here, "Pondwick 3D Screensaver.exe");
    CWaitingProcess other(here, "Other Screensaver.exe");
    CWaitingProcess elsewhere(here + "\\Elsewhere", "Pondwick 3D Screensaver.exe");
    ASSERT_TRUE(copy.IsStarted() && other.IsStarted() && elsewhere.IsStarted());

    EXPECT_EQ(1, KillOtherInstances(GetRealShellSystem(), copy.GetPath()));
    EXPECT_EQ(9u, copy.ExitCodeAfter(5000));
    EXPECT_EQ(DWORD(STILL_ACTIVE), other.ExitCodeAfter(200)) << "another maker's screensaver survives";
    EXPECT_EQ(DWORD(STILL_ACTIVE), elsewhere.ExitCodeAfter(0)) << "a program of the same name elsewhere survives";
}

TEST_F(InstanceGuard, TestProgramIsNotStartedByExplorer)
{
    EXPECT_FALSE(IsStartedByExplorer());
}
