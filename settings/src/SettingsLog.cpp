#include "SettingsLog.h"

#include "Engine/Shell/ShellSettings.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/SystemHelpers.h"

#include <windows.h>

namespace
{
const char kLogFileName[] = "Pondwick 3D Screensaver Settings.log";
}  // namespace

std::string GetSettingsLogPath()
{
    if (IsMakerSwitchOn("DisableLogging"))
        return std::string();
    const std::string root = ReadMakerValue("LogsRootDir");
    return (root.empty() ? GetTemporaryFolder() : WithFinalBackslash(root)) + kLogFileName;
}

void OpenSettingsLog()
{
    const std::string path = GetSettingsLogPath();
    // Without a file the log keeps its text in memory only.
    if (!path.empty())
        GlobalLog.Open(path.c_str());
}
