// The real system calls behind the shell.
#include "Engine/Shell/ShellSystem.h"

#include "Engine/CrashReport/CrashReport.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/SystemHelpers.h"

#include <mmsystem.h>
#include <shellapi.h>

#include <cstdlib>

namespace
{
// CRealShellSystem passes each IShellSystem call straight to the matching Win32 or C runtime call,
// and it keeps no state of its own.
class CRealShellSystem : public IShellSystem
{
public:
    std::string GetProcessCommandLine() override { return GetCommandLineA(); }
    std::string GetProgramPath() override { return GetModulePath(); }

    // Returns true as soon as the process is created. The optional wait's result is not checked,
    // so a wait that times out still returns true. The error is 0 on success and GetLastError's
    // value on failure.
    bool StartProcess(const std::string& commandLine, DWORD waitMilliseconds, DWORD& error) override
    {
        STARTUPINFOA startup = {};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_SHOWNORMAL;
        PROCESS_INFORMATION process = {};
        // CreateProcessA may write into its command-line buffer, so it gets a writable copy rather
        // than the const string's data.
        std::string writable = commandLine;
        if (!CreateProcessA(nullptr, &writable[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        {
            error = ::GetLastError();
            return false;
        }
        // A wait of 0 means no wait. Otherwise the call waits on the primary thread's handle until
        // that thread ends or the time runs out.
        if (waitMilliseconds != 0)
            WaitForSingleObject(process.hThread, waitMilliseconds);
        // Closing both handles only releases them. The started process keeps running.
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        error = 0;
        return true;
    }

    void OpenDocument(const std::string& path) override
    {
        ShellExecuteA(GetDesktopWindow(), "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    }

    void OpenProgram(const std::string& path, const std::string& parameters) override
    {
        ShellExecuteA(GetDesktopWindow(), "open", path.c_str(), parameters.c_str(), nullptr, SW_SHOWNORMAL);
    }

    // Returns false when the process can't be opened with terminate rights or when terminating it
    // fails. The handle is closed in either case.
    bool TerminateProcess(DWORD processId, UINT exitCode) override
    {
        const HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, processId);
        if (!process)
            return false;
        const bool ended = ::TerminateProcess(process, exitCode) != FALSE;
        CloseHandle(process);
        return ended;
    }

    // exit, unlike ::ExitProcess, runs atexit handlers and destroys static objects before the
    // process ends.
    void ExitProcess(int exitCode) override { exit(exitCode); }

    int ShowMessage(const std::string& text, const std::string& caption, UINT style) override
    {
        return MessageBoxA(nullptr, text.c_str(), caption.c_str(), style);
    }

    void InstallCrashHandling() override
    {
        // With the system's fault dialog turned off, an unhandled exception goes to
        // CrashDumpFilter without a system prompt.
        SetErrorMode(SEM_NOGPFAULTERRORBOX);
        SetUnhandledExceptionFilter(CrashDumpFilter);
        FatalErrorHook = RelaunchForErrorReport;
    }

    void ShowErrorReport(const std::vector<std::string>& files) override { ::ShowErrorReport(files); }

    void Sleep(DWORD milliseconds, UINT timerPeriod) override
    {
        // A nonzero period raises the system timer resolution for the length of the sleep, so
        // short sleeps end closer to their length. For example, Sleep(1, 1) asks for 1 ms ticks.
        // timeEndPeriod gets the same value, because each begin must be paired with an equal end.
        if (timerPeriod != 0)
            timeBeginPeriod(timerPeriod);
        ::Sleep(milliseconds);
        if (timerPeriod != 0)
            timeEndPeriod(timerPeriod);
    }
};
}  // namespace

IShellSystem& GetRealShellSystem()
{
    // This function-local static is made on the first call and shared by every later call until
    // the program exits.
    static CRealShellSystem system;
    return system;
}
