/*
 * Starts the renderer as a child process in the installation folder, waits until it has ended, and
 * logs its command line, folder and exit code. A renderer that is missing or cannot be started is
 * logged and then reported in an error box. The password mode loads MPR.DLL from the system folder
 * and calls its PwdChangePasswordA for the "SCRSAVE" provider, but only when that export is
 * present.
 */
#include "ScreensaverModes.h"

#include "Engine/Utils/Log.h"
#include "Engine/Utils/SystemHelpers.h"
#include "Engine/Utils/Translator.h"
#include "ProductInfo.h"
#include "RendererLocation.h"

#include <windows.h>

#include <string>

namespace
{
void ShowError(const std::string& text)
{
    MessageBoxA(nullptr, text.c_str(), Translate("Error!").c_str(), MB_ICONERROR | MB_OK);
}

// The renderer runs in the installation folder, or in its own folder when none is known.
std::wstring ChooseWorkingFolder(const std::wstring& rendererPath)
{
    const std::string installFolder = ReadInstallFolder();
    // The stored folder is an ANSI text, so it is widened with CP_ACP, the same way the candidate
    // search does it.
    return installFolder.empty() ? GetDirectoryOfPath(rendererPath) : MultiByteToWide(installFolder, CP_ACP);
}

// Paths in the log are UTF-8, whatever the code page.
std::string LogText(const std::wstring& path)
{
    return WideToMultiByte(path, CP_UTF8);
}

std::string GetSystemLibraryPath(const char* name)
{
    char folder[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryA(folder, sizeof(folder));
    // Zero means failure, and a length of MAX_PATH or more means the folder did not fit; either
    // case gives the empty text, and then no library is loaded.
    if (length == 0 || length >= sizeof(folder))
        return std::string();
    return std::string(folder) + "\\" + name;
}
}  // namespace

void RunScreensaver()
{
    const std::wstring path = FindRendererProgram(MultiByteToWide(kRendererFileName, CP_ACP));
    // FindRendererProgram returns the empty text when nothing was found, and IsRegularFile rejects
    // that text.
    if (!IsRegularFile(path))
    {
        LogPrint(GlobalLog, "ERROR: %s not found\n", kRendererFileName);
        ShowError(Translate("Can't find the main file! Please reinstall screensaver."));
        return;
    }
    const std::wstring folder = ChooseWorkingFolder(path);
    // Quoted and without a switch: the renderer then runs as a screensaver.
    std::wstring commandLine = L"\"" + path + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    LogPrint(GlobalLog, "Starting %s in %s\n", LogText(commandLine).c_str(), LogText(folder).c_str());
    // CreateProcessW may write into its command line, so it is given the buffer of a modifiable
    // string rather than a c_str().
    if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                        &process))
    {
        const DWORD error = GetLastError();
        LogPrint(GlobalLog, "ERROR: CreateProcessW failed: %lu\n", error);
        ShowError(FormatTemp(
            Translate("Can't start the screensaver! Error code: %u. Please try to restart your computer.").c_str(),
            static_cast<unsigned>(error)));
        return;
    }
    // The settings program blocks here until the screensaver ends; both handles are closed only
    // after that.
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    // The exit code is only logged; RunScreensaver returns nothing either way.
    LogPrint(GlobalLog, "The screensaver ended with exit code %lu\n", exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

void ChangeScreensaverPassword()
{
    // Loaded from the system folder by its full path, never from wherever this program lies.
    const std::string path = GetSystemLibraryPath("MPR.DLL");
    const HMODULE library = path.empty() ? nullptr : LoadLibraryA(path.c_str());
    if (library == nullptr)
        return;
    using ChangePasswordFunction = DWORD(WINAPI*)(LPCSTR provider, HWND owner, DWORD, LPVOID);
    const auto changePassword =
        reinterpret_cast<ChangePasswordFunction>(reinterpret_cast<void*>(GetProcAddress(library, "PwdChangePasswordA")));
    if (changePassword != nullptr)
        changePassword("SCRSAVE", nullptr, 0, nullptr);
    // The library is freed after the call returns, and also when the export is missing.
    FreeLibrary(library);
}
