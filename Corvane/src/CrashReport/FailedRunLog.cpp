#include "Engine/CrashReport/CrashReport.h"

#include <windows.h>

namespace
{
// Inherited by the report instance with the rest of the failed run's environment.
constexpr char kFailedRunLogVariable[] = "CORVANE_FAILED_RUN_LOG";
}  // namespace

void HandLogToReportInstance(const std::string& logPath)
{
    SetEnvironmentVariableA(kFailedRunLogVariable, logPath.empty() ? nullptr : logPath.c_str());
}

std::vector<std::string> GetFailedRunReportFiles()
{
    std::string log;
    const DWORD size = GetEnvironmentVariableA(kFailedRunLogVariable, nullptr, 0);
    if (size > 0)
    {
        log.resize(size);
        const DWORD length = GetEnvironmentVariableA(kFailedRunLogVariable, &log[0], size);
        log.resize(length < size ? length : 0);
    }
    return {log, GetMinidumpPath()};
}
