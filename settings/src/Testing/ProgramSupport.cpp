/*
 * Starts and watches a real program for tests. CProgramRun starts it with CreateProcessW and kills
 * it on destruction if it is still running. Wait and FindWindow poll through PumpUntil, so this
 * thread's own windows keep getting their messages while waiting. The other helpers build paths,
 * read window texts and the settings log, and post button clicks.
 */
#include "ProgramSupport.h"

#include "Engine/Utils/SystemHelpers.h"

#include <fstream>
#include <sstream>
#include <vector>

namespace
{
struct WindowSearch
{
    DWORD processId;
    std::string title;
    HWND found;
};

BOOL CALLBACK FindProcessWindow(HWND window, LPARAM context)
{
    auto& search = *reinterpret_cast<WindowSearch*>(context);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    // Windows of other processes or with another title are skipped; returning FALSE stops
    // EnumWindows at the first match.
    if (processId != search.processId || GetWindowTextAnsi(window) != search.title)
        return TRUE;
    search.found = window;
    return FALSE;
}
}  // namespace

bool PumpUntil(const std::function<bool()>& condition, DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    for (;;)
    {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
        if (condition())
            return true;
        // Unsigned subtraction keeps the elapsed time right across a GetTickCount wrap, and the
        // condition is asked once more at the deadline.
        if (GetTickCount() - start > milliseconds)
            return condition();
        // Waits up to 20 ms but wakes at once when input or a message arrives for this thread.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

CProgramRun::CProgramRun(const std::string& program, const std::string& arguments, const std::string& folder)
    : CProgramRun(MultiByteToWide(program, CP_ACP), MultiByteToWide(arguments, CP_ACP), MultiByteToWide(folder, CP_ACP))
{
}

CProgramRun::CProgramRun(const std::wstring& program, const std::wstring& arguments, const std::wstring& folder)
{
    // The program path is quoted so blanks in it survive, and the arguments follow as given: " /c"
    // yields "path" /c.
    std::wstring commandLine = L"\"" + program + L"\"" + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    // CreateProcessW may write into the command line, so a mutable buffer is passed. On failure
    // m_Process is zeroed, so IsStarted reports false.
    if (!CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &m_Process))
        m_Process = {};
}

CProgramRun::~CProgramRun()
{
    if (!IsStarted())
        return;
    if (IsRunning())
    {
        // A run still going at destruction is ended with exit code 1 and waited on for up to 5 s
        // before its handles are closed.
        TerminateProcess(m_Process.hProcess, 1);
        WaitForSingleObject(m_Process.hProcess, 5000);
    }
    CloseHandle(m_Process.hThread);
    CloseHandle(m_Process.hProcess);
}

bool CProgramRun::IsRunning() const
{
    return IsStarted() && WaitForSingleObject(m_Process.hProcess, 0) == WAIT_TIMEOUT;
}

int CProgramRun::Wait(DWORD milliseconds)
{
    // Returns -1 both when the program never started and when it was still running at the
    // deadline.
    if (!IsStarted() || !PumpUntil([this] { return !IsRunning(); }, milliseconds))
        return -1;
    DWORD exitCode = 0;
    GetExitCodeProcess(m_Process.hProcess, &exitCode);
    return static_cast<int>(exitCode);
}

HWND CProgramRun::FindWindow(const std::string& title, DWORD milliseconds) const
{
    WindowSearch search = {m_Process.dwProcessId, title, nullptr};
    PumpUntil(
        [&] {
            EnumWindows(FindProcessWindow, reinterpret_cast<LPARAM>(&search));
            // A window counts only once it is visible. If time runs out, search.found may still
            // hold an invisible match, which is returned.
            return search.found != nullptr && IsWindowVisible(search.found);
        },
        milliseconds);
    return search.found;
}

std::string ReadSettingsLog()
{
    char folder[MAX_PATH + 1] = {};
    GetTempPathA(sizeof(folder), folder);
    std::ifstream file(std::string(folder) + "\\Pondwick 3D Screensaver Settings.log");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string FullPath(const std::string& path)
{
    char full[MAX_PATH] = {};
    GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
    return full;
}

std::string GetSettingsProgramPath()
{
    // The path is relative to the current folder, so the tests expect its parent to hold bin and
    // testbin.
    return FullPath("..\\bin\\Pondwick 3D Screensaver.scr");
}

std::string GetStandInPath()
{
    return FullPath("..\\testbin\\RendererStandIn.exe");
}

bool CopyProgram(const std::string& from, const std::string& to)
{
    return CopyFileA(from.c_str(), to.c_str(), FALSE) != FALSE;
}

std::wstring GetWindowTextWide(HWND window)
{
    wchar_t text[1024] = {};
    const int length = GetWindowTextW(window, text, 1024);
    return std::wstring(text, length > 0 ? length : 0);
}

std::string GetWindowTextAnsi(HWND window)
{
    char text[1024] = {};
    const int length = GetWindowTextA(window, text, sizeof(text));
    return std::string(text, length > 0 ? length : 0);
}

std::string GetMessageBoxText(HWND box)
{
    std::string longest;
    for (HWND child = GetTopWindow(box); child; child = GetWindow(child, GW_HWNDNEXT))
    {
        char className[64] = {};
        GetClassNameA(child, className, sizeof(className));
        const std::string text = GetWindowTextAnsi(child);
        // The longest Static child is taken as the message, so shorter static texts in the box are
        // passed over.
        if (lstrcmpiA(className, "Static") == 0 && text.size() > longest.size())
            longest = text;
    }
    return longest;
}

void ClickButton(HWND dialog, int id)
{
    // Posted rather than sent, so the call returns at once even when the click's handler opens a
    // modal window.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}
