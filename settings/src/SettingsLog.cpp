/*
 * Chooses where the settings program's log goes, and opens it there. The path is empty when the
 * maker switch turns logging off. Otherwise AcceptLogsRootDir judges LogsRootDir, and an empty
 * result falls back to the temporary folder before the file name is added. OpenSettingsLog opens
 * the global log only for a non-empty path, then writes any refusal line into it.
 */
#include "SettingsLog.h"

#include "Engine/Shell/ShellLog.h"
#include "Engine/Shell/ShellSettings.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/SystemHelpers.h"

#include <windows.h>

namespace
{
const char kLogFileName[] = "Pondwick 3D Screensaver Settings.log";
}  // namespace

std::string GetSettingsLogPath(std::string* refusal)
{
    if (IsMakerSwitchOn("DisableLogging"))
        return std::string();
    std::string refused;
    const std::string root = AcceptLogsRootDir(ReadMakerValue("LogsRootDir"), kLogFileName, refused);
    // The refusal text is always filled in, but it is copied out only when the caller passed
    // somewhere to put it.
    if (refusal)
        *refusal = refused;
    return (root.empty() ? GetTemporaryFolder() : WithFinalBackslash(root)) + kLogFileName;
}

void OpenSettingsLog()
{
    std::string refusal;
    const std::string path = GetSettingsLogPath(&refusal);
    // Without a file the log keeps its text in memory only.
    if (!path.empty())
        GlobalLog.Open(path.c_str());
    if (!refusal.empty())
        LogPrint(GlobalLog, "%s", refusal.c_str());
}
