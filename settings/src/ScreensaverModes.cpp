#include "ScreensaverModes.h"

#include "Engine/Utils/Log.h"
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
std::string ChooseWorkingFolder(const std::string& rendererPath)
{
    const std::string installFolder = ReadInstallFolder();
    return installFolder.empty() ? GetDirectoryOfPath(rendererPath) : installFolder;
}

std::string GetSystemLibraryPath(const char* name)
{
    char folder[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryA(folder, sizeof(folder));
    if (length == 0 || length >= sizeof(folder))
        return std::string();
    return std::string(folder) + "\\" + name;
}
}  // namespace

void RunScreensaver()
{
    const std::string path = FindRendererProgram(kRendererFileName);
    if (!IsRegularFile(path))
    {
        LogPrint(GlobalLog, "ERROR: %s not found\n", kRendererFileName);
        ShowError(Translate("Can't find the main file! Please reinstall screensaver."));
        return;
    }
    const std::string folder = ChooseWorkingFolder(path);
    // Quoted and without a switch: the renderer then runs as a screensaver.
    std::string commandLine = "\"" + path + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    LogPrint(GlobalLog, "Starting %s in %s\n", commandLine.c_str(), folder.c_str());
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                        &process))
    {
        const DWORD error = GetLastError();
        LogPrint(GlobalLog, "ERROR: CreateProcessA failed: %lu\n", error);
        ShowError(FormatTemp(
            Translate("Can't start the screensaver! Error code: %u. Please try to restart your computer.").c_str(),
            static_cast<unsigned>(error)));
        return;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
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
    FreeLibrary(library);
}
