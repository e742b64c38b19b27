// The renderer program run by the renderer's tests: started with a command line in a folder of the
// test's, its window found and closed, its exit code taken; ended by the destructor when it still
// runs. The maker's log values are set for the test's run and put back afterwards.
#pragma once

#include "Engine/Utils/Registry.h"
#include "ProcessProbe.h"
#include "ScopedRegistryText.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace RendererTest
{
constexpr char kRendererPath[] = "..\\bin\\Pondwick 3D Screensaver.exe";
// The test build whose dragonfly comes within a second or two of the start.
constexpr char kDragonflyRendererPath[] = "..\\testbin\\PondwickDragonflySoon.exe";
constexpr char kMakerKey[] = "Software\\Brightmoor";
constexpr char kProductKey[] = "Software\\Brightmoor\\Pondwick 3D Screensaver";
// Generous: a start under Wine on a loaded machine takes several seconds.
constexpr DWORD kRunLimitMilliseconds = 120000;

inline std::string FullPath(const std::string& path)
{
    char full[MAX_PATH] = {};
    GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
    return full;
}

inline std::string ReadText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

inline bool FileExists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// How often the part stands in the text, counted without overlaps.
inline size_t CountOccurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// The log has the lines in this order, each after the one before.
inline ::testing::AssertionResult HasLinesInOrder(const std::string& log, const std::vector<const char*>& lines)
{
    size_t position = 0;
    for (const char* line : lines)
    {
        const size_t found = log.find(line, position);
        if (found == std::string::npos)
            return ::testing::AssertionFailure() << "missing or out of order: " << line << "\n" << log;
        position = found + 1;
    }
    return ::testing::AssertionSuccess();
}

// The log without the line of the optional music library, which this machine does not have: the
// player goes on with its own back ends.
inline std::string WithoutAbsentMusicLibrary(std::string log)
{
    const std::string line = "Loading bass library FAILED!";
    for (size_t found = log.find(line); found != std::string::npos; found = log.find(line))
        log.erase(found, line.size());
    return log;
}

// Waits, checking every 50 ms, until the condition holds; false when it did not within the limit.
template <class Condition>
bool WaitUntil(Condition condition, DWORD limitMilliseconds = kRunLimitMilliseconds)
{
    for (DWORD waited = 0; waited < limitMilliseconds; waited += 50)
    {
        if (condition())
            return true;
        Sleep(50);
    }
    return condition();
}

class CRendererProcess
{
public:
    CRendererProcess(const std::string& arguments, const std::string& folder, const char* path = kRendererPath)
    {
        const std::string program = FullPath(path);
        std::string commandLine = "\"" + program + "\" " + arguments;
        STARTUPINFOA startup = {};
        startup.cb = sizeof(startup);
        CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                       &startup, &m_Process);
    }
    ~CRendererProcess()
    {
        if (!m_Process.hProcess)
            return;
        if (WaitForSingleObject(m_Process.hProcess, 0) == WAIT_TIMEOUT)
        {
            TerminateProcess(m_Process.hProcess, 1);
            WaitForSingleObject(m_Process.hProcess, 5000);
        }
        CloseHandle(m_Process.hThread);
        CloseHandle(m_Process.hProcess);
    }
    CRendererProcess(const CRendererProcess&) = delete;
    CRendererProcess& operator=(const CRendererProcess&) = delete;

    bool IsStarted() const { return m_Process.hProcess != nullptr; }
    bool IsRunning() const { return m_Process.hProcess && WaitForSingleObject(m_Process.hProcess, 0) == WAIT_TIMEOUT; }

    // The first top-level window of the process of the class; null when there is none (yet).
    HWND FindWindowOfClass(const char* className) const
    {
        return FindProcessWindow(m_Process.dwProcessId, className);
    }
    HWND FindMainWindow() const { return FindWindowOfClass("Direct3D Window"); }

    // The exit code, or -1 when the program did not end within the limit.
    int WaitForExit(DWORD limitMilliseconds = kRunLimitMilliseconds) const
    {
        if (!m_Process.hProcess || WaitForSingleObject(m_Process.hProcess, limitMilliseconds) != WAIT_OBJECT_0)
            return -1;
        DWORD exitCode = 0;
        GetExitCodeProcess(m_Process.hProcess, &exitCode);
        return static_cast<int>(exitCode);
    }

    // Posts WM_CLOSE to the main window and waits for the end; -1 without window or end.
    int CloseAndWait() const
    {
        const HWND window = FindMainWindow();
        if (!window)
            return -1;
        PostMessageA(window, WM_CLOSE, 0, 0);
        return WaitForExit();
    }

private:
    PROCESS_INFORMATION m_Process = {};
};

// The exit code of a run to its end, or -1 when the program could not be started or did not end.
inline int RunRenderer(const std::string& arguments, const std::string& folder, const char* path = kRendererPath)
{
    const CRendererProcess renderer(arguments, folder, path);
    return renderer.IsStarted() ? renderer.WaitForExit() : -1;
}
}  // namespace RendererTest
