// The shell's system calls for tests: starts, ends, message boxes and sleeps are recorded and
// answered from the test's settings. Ending the process throws CProcessExit instead, so that code
// which never returns after it stops there and the test catches the exit code.
#pragma once

#include "Engine/Shell/ShellSystem.h"
#include "Engine/Utils/SystemHelpers.h"

#include <string>
#include <utility>
#include <vector>

struct CProcessExit
{
    int exitCode;
};

class CFakeShellSystem : public IShellSystem
{
public:
    struct SMessage
    {
        std::string text;
        std::string caption;
        UINT style;
    };
    struct SStart
    {
        std::string commandLine;
        DWORD waitMilliseconds;
    };

    std::string GetProcessCommandLine() override { return strProcessCommandLine; }
    std::string GetProgramPath() override { return strProgramPath; }

    bool StartProcess(const std::string& commandLine, DWORD waitMilliseconds, DWORD& error) override
    {
        Starts.push_back({commandLine, waitMilliseconds});
        error = bStartWorks ? 0 : dwStartError;
        return bStartWorks;
    }
    void OpenDocument(const std::string& path) override { Documents.push_back(path); }
    void OpenProgram(const std::string& path, const std::string& parameters) override
    {
        Programs.push_back({path, parameters});
    }
    bool TerminateProcess(DWORD processId, UINT exitCode) override
    {
        Terminated.push_back(processId);
        return true;
    }
    void ExitProcess(int exitCode) override { throw CProcessExit{exitCode}; }
    int ShowMessage(const std::string& text, const std::string& caption, UINT style) override
    {
        Messages.push_back({text, caption, style});
        return IDOK;
    }
    void Sleep(DWORD milliseconds, UINT) override { Sleeps.push_back(milliseconds); }
    void InstallCrashHandling() override { bCrashHandlingInstalled = true; }
    void ShowErrorReport(const std::vector<std::string>& files) override
    {
        ErrorReports.push_back(files);
        throw CProcessExit{1};
    }

    std::string strProcessCommandLine = "\"renderer.exe\"";
    // The test program itself unless a test names the program this process stands for.
    std::string strProgramPath = GetModulePath();
    bool bStartWorks = true;
    DWORD dwStartError = ERROR_FILE_NOT_FOUND;
    std::vector<SStart> Starts;
    std::vector<std::string> Documents;
    // Path and parameters of each program opened through the shell.
    std::vector<std::pair<std::string, std::string>> Programs;
    std::vector<DWORD> Terminated;
    std::vector<SMessage> Messages;
    std::vector<DWORD> Sleeps;
    bool bCrashHandlingInstalled = false;
    std::vector<std::vector<std::string>> ErrorReports;
};
