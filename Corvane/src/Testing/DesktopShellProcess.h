// The desktop shell stand-in (DesktopShellFixture.exe) in a process of its own, as the real shell's
// windows are, closed with the object. It records every 0x052C it is sent.
//
//   const CDesktopShellProcess shell(fixturePath);
//   ASSERT_TRUE(shell.IsStarted());
//   ... EXPECT_EQ("0x052C 13 0\n0x052C 13 1\n", shell.Record());
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

class CDesktopShellProcess
{
public:
    // mode "stray" leaves out the worker window after the icon view.
    explicit CDesktopShellProcess(const std::string& fixturePath, const char* mode = "")
    {
        char folder[MAX_PATH] = {};
        GetCurrentDirectoryA(MAX_PATH, folder);
        m_strRecordPath = std::string(folder) + "\\DesktopShellRecord.txt";
        DeleteFileA(m_strRecordPath.c_str());
        m_hReady = CreateEventA(nullptr, TRUE, FALSE, "PondwickDesktopShellFixtureReady");
        ResetEvent(m_hReady);
        std::string commandLine = "\"" + fixturePath + "\" \"" + m_strRecordPath + "\" " + mode;
        STARTUPINFOA startup = {};
        startup.cb = sizeof(startup);
        m_bStarted = CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                    &m_Process) &&
                     WaitForSingleObject(m_hReady, 10000) == WAIT_OBJECT_0;
    }
    ~CDesktopShellProcess()
    {
        if (HWND progman = FindWindowA("Progman", "Program Manager"))
            PostMessageA(progman, WM_CLOSE, 0, 0);
        if (m_Process.hProcess)
        {
            if (WaitForSingleObject(m_Process.hProcess, 10000) != WAIT_OBJECT_0)
                TerminateProcess(m_Process.hProcess, 1);
            CloseHandle(m_Process.hProcess);
            CloseHandle(m_Process.hThread);
        }
        CloseHandle(m_hReady);
        DeleteFileA(m_strRecordPath.c_str());
    }
    CDesktopShellProcess(const CDesktopShellProcess&) = delete;
    CDesktopShellProcess& operator=(const CDesktopShellProcess&) = delete;

    bool IsStarted() const { return m_bStarted; }
    // The 0x052C messages the shell received, one line each.
    std::string Record() const
    {
        std::string text;
        if (FILE* file = fopen(m_strRecordPath.c_str(), "r"))
        {
            char line[128];
            while (fgets(line, sizeof(line), file))
                text += line;
            fclose(file);
        }
        return text;
    }

private:
    std::string m_strRecordPath;
    HANDLE m_hReady = nullptr;
    PROCESS_INFORMATION m_Process = {};
    bool m_bStarted = false;
};
