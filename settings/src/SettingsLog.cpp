#include "SettingsLog.h"

#include "Engine/Utils/Log.h"
#include "Engine/Utils/Registry.h"

#include <windows.h>

namespace
{
const char kMakerKey[] = "Software\\Brightmoor";
const char kLogFileName[] = "Pondwick 3D Screensaver Settings.log";

std::string ReadMakerValue(const char* name)
{
    std::string value;
    RegistryReadString(HKEY_LOCAL_MACHINE, kMakerKey, name, value, true);
    return value;
}

std::string WithBackslash(std::string folder)
{
    if (!folder.empty() && folder.back() != '\\')
        folder += '\\';
    return folder;
}

std::string GetTemporaryFolder()
{
    char folder[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathA(sizeof(folder), folder);
    return length > 0 && length < sizeof(folder) ? WithBackslash(folder) : std::string();
}
}  // namespace

std::string GetSettingsLogPath()
{
    if (ReadMakerValue("DisableLogging") == "1")
        return std::string();
    const std::string root = ReadMakerValue("LogsRootDir");
    return (root.empty() ? GetTemporaryFolder() : WithBackslash(root)) + kLogFileName;
}

void OpenSettingsLog()
{
    const std::string path = GetSettingsLogPath();
    // Without a file the log keeps its text in memory only.
    if (!path.empty())
        GlobalLog.Open(path.c_str());
}
