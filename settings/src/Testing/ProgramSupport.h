// Test support for driving the real settings program under Wine: a copy of the program in a test
// folder, started with a command line and watched until it ends; its windows found by title.
#pragma once

#include "TestRegistry.h"

#include <windows.h>

#include <functional>
#include <string>

// Runs the pending messages of this thread's windows for a while, until the condition holds or the
// time is up; the result is the condition's last answer.
bool PumpUntil(const std::function<bool()>& condition, DWORD milliseconds);

// One run of a program; it is ended when the object goes while it still runs.
class CProgramRun
{
public:
    // program: full path; arguments follow the quoted path as they are (with their leading blank);
    // folder: the working folder.
    CProgramRun(const std::string& program, const std::string& arguments, const std::string& folder);
    // The same in UTF-16, for folders outside the ANSI code page.
    CProgramRun(const std::wstring& program, const std::wstring& arguments, const std::wstring& folder);
    CProgramRun(const CProgramRun&) = delete;
    CProgramRun& operator=(const CProgramRun&) = delete;
    ~CProgramRun();

    bool IsStarted() const { return m_Process.hProcess != nullptr; }
    bool IsRunning() const;
    // The exit code, or -1 when the program did not end in time (messages keep being pumped).
    int Wait(DWORD milliseconds = 20000);
    // A top-level window of the program with exactly that title, waiting for it to appear.
    HWND FindWindow(const std::string& title, DWORD milliseconds = 20000) const;

private:
    PROCESS_INFORMATION m_Process = {};
};

// What the settings program's last run wrote to its log.
std::string ReadSettingsLog();

// The path of the built settings program and of the renderer's stand-in.
std::string GetSettingsProgramPath();
std::string GetStandInPath();
std::string FullPath(const std::string& path);
bool CopyProgram(const std::string& from, const std::string& to);

std::wstring GetWindowTextWide(HWND window);
std::string GetWindowTextAnsi(HWND window);
// The text of a message box: its longest static text.
std::string GetMessageBoxText(HWND box);
// Presses a dialog's button as a click would.
void ClickButton(HWND dialog, int id);
