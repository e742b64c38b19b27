// A program started by the shell, with the end of its log line: the caller has written the
// beginning ("Opening settings window: ... ").
#pragma once

#include "Engine/Shell/ShellSystem.h"
#include "Engine/Utils/Log.h"

#include <string>

inline bool StartProcessAndLog(IShellSystem& system, const std::string& commandLine, DWORD waitMilliseconds)
{
    DWORD error = 0;
    if (system.StartProcess(commandLine, waitMilliseconds, error))
    {
        LogPrint(GlobalLog, "succeeded\n");
        return true;
    }
    LogPrint(GlobalLog, "failed (%u)\n", static_cast<unsigned>(error));
    return false;
}
