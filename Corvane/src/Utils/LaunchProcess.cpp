/*
 * Starts a program through ShellExecuteA or CreateProcessA. When the user's ScreenSaverIsSecure
 * registry value is "1", a launch helper is asked first, and a nonzero result counts as started;
 * otherwise, or when the helper returns 0, the plain launch runs. The default helper loads
 * Launchkit.dll from the system folder and calls its eCreateProcess export. SetLaunchHelper swaps
 * the helper held in a global, and passing null restores the default.
 */
#include "Engine/Utils/LaunchProcess.h"

#include "Engine/Utils/Registry.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
LaunchHelperFunction g_pLaunchHelper = CallLaunchkit;

bool IsScreensaverSecure()
{
    std::string secure;
    RegistryReadString(HKEY_CURRENT_USER, "Control Panel\\Desktop", "ScreenSaverIsSecure", secure, true);
    // Only exactly "1" counts as secure.
    return secure == "1";
}

bool ShellLaunch(const char* program, const char* arguments)
{
    const HINSTANCE result = ShellExecuteA(nullptr, nullptr, program, *arguments != '\0' ? arguments : nullptr,
                                           nullptr, SW_SHOWNORMAL);
    // ShellExecuteA reports success with a value above 32.
    return reinterpret_cast<INT_PTR>(result) > 32;
}

bool CreateProcessLaunch(const char* program, const char* arguments)
{
    // CreateProcessA may write into its command line.
    std::vector<char> commandLine(arguments, arguments + strlen(arguments) + 1);
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process = {};
    // An empty program leaves the program to be named by the command line.
    if (!CreateProcessA(*program != '\0' ? program : nullptr, *arguments != '\0' ? commandLine.data() : nullptr,
                        nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    // The process is left running; only the handles are released.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}
}  // namespace

int CallLaunchkit(const char* program, const char* arguments, bool useShell)
{
    char systemFolder[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryA(systemFolder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return 0;
    // Leaves room for the folder plus the 14 characters of the file name and its terminator.
    char libraryPath[MAX_PATH + 16];
    snprintf(libraryPath, sizeof(libraryPath), "%s\\Launchkit.dll", systemFolder);
    const HMODULE library = LoadLibraryA(libraryPath);
    if (library == nullptr)
        return 0;
    using CreateProcessFunction = int(__cdecl*)(const char*, const char*, int);
    const auto createProcess =
        reinterpret_cast<CreateProcessFunction>(reinterpret_cast<void*>(GetProcAddress(library, "eCreateProcess")));
    const int result = createProcess != nullptr ? createProcess(program, arguments, useShell ? 1 : 0) : 0;
    FreeLibrary(library);
    return result;
}

void SetLaunchHelper(LaunchHelperFunction helper)
{
    g_pLaunchHelper = helper != nullptr ? helper : CallLaunchkit;
}

bool LaunchProcess(const char* program, const char* arguments, bool useShell)
{
    // Null strings become empty, so helpers and launchers always receive valid pointers.
    program = program != nullptr ? program : "";
    arguments = arguments != nullptr ? arguments : "";
    if (IsScreensaverSecure() && g_pLaunchHelper(program, arguments, useShell) != 0)
        return true;
    return useShell ? ShellLaunch(program, arguments) : CreateProcessLaunch(program, arguments);
}
