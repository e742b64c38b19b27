// The system calls of the screensaver shell that start or end processes or wait for a person: the
// settings program and the relaunch for a message are started, other instances ended, the process
// ended and message boxes shown through here. The shell uses the real calls (GetRealShellSystem)
// unless a test puts its own in, so that no test ends itself, another program or waits for a click.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class IShellSystem
{
public:
    virtual ~IShellSystem() = default;

    // The whole command line of the process, program path included (GetCommandLineA).
    virtual std::string GetProcessCommandLine() = 0;
    // The full path of this process's program file.
    virtual std::string GetProgramPath() = 0;

    // CreateProcessA with the command line as it stands (no inheritance, no creation flags, shown
    // normally); waits up to waitMilliseconds (0: not at all) for the new program's main thread.
    // False with the system's error code when the program could not be started.
    virtual bool StartProcess(const std::string& commandLine, DWORD waitMilliseconds, DWORD& error) = 0;
    // ShellExecuteA "open" of a document, owned by the desktop window; the result is not checked.
    virtual void OpenDocument(const std::string& path) = 0;
    // ShellExecuteA "open" of a program with its parameters, owned by the desktop window; the result
    // is not checked.
    virtual void OpenProgram(const std::string& path, const std::string& parameters) = 0;
    // Ends the process of that id with the exit code; false when it cannot be opened or ended.
    virtual bool TerminateProcess(DWORD processId, UINT exitCode) = 0;
    // Ends this process; the real call does not return.
    virtual void ExitProcess(int exitCode) = 0;
    // A message box without owner; returns the button chosen.
    virtual int ShowMessage(const std::string& text, const std::string& caption, UINT style) = 0;
    // Sleep, with the multimedia timer raised to the period (0: left as it is) around it.
    virtual void Sleep(DWORD milliseconds, UINT timerPeriod) = 0;
    // No system fault box; an unhandled exception writes the minidump and, like a failed start-up
    // (the fatal-error hook), starts the program again to offer the error report.
    virtual void InstallCrashHandling() = 0;
    // Offers the error report of the files and mails them when the user agrees; the real call ends
    // the process with exit code 1.
    virtual void ShowErrorReport(const std::vector<std::string>& files) = 0;
};

IShellSystem& GetRealShellSystem();
