// A test build that fails on purpose, with the crash handling installed as the shell installs it.
// Switches: "/crash" faults, "/threadcrash" faults on a second thread, "/logexception" faults with
// the logging filter in place of the dump filter, "/startupfailure" reports a start-up failure
// through the fatal-error hook; "/SHOWEXCEPTION" alone offers the report of the failed run that
// started it. Its log, "CrashingProgram.log", goes to the current folder; "/nolog" keeps it in
// memory, as a run whose log folders all refused the file.
#include "Engine/CrashReport/CrashReport.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/MakerKey.h"
#include "TestProductIdentity.h"

#include <windows.h>

#include <cstring>
#include <thread>

namespace
{
const char kProductName[] = "Pondwick Crash Test";
const char kLogName[] = "CrashingProgram.log";

bool HasSwitch(const char* name)
{
    return strstr(GetCommandLineA(), name) != nullptr;
}

void Fault()
{
    LogPrint(GlobalLog, "Faulting on purpose\n");
    *static_cast<volatile int*>(nullptr) = 1;
}
}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    SetMakerKey(kTestMakerKey);
    SetCrashReportProduct(kProductName, TestProductKeyOf(kProductName), "Brightmoor");
    ErrorReportSentHook = StoreErrorReportTime;
    const bool faults = HasSwitch("/crash") || HasSwitch("/threadcrash") || HasSwitch("/logexception");
    if (HasSwitch("/SHOWEXCEPTION") && !faults)
        ShowErrorReport(GetFailedRunReportFiles());

    if (!HasSwitch("/nolog"))
        GlobalLog.Open(kLogName);
    LogPrint(GlobalLog, "Crashing program started: %s\n", GetCommandLineA());
    SetErrorMode(SEM_NOGPFAULTERRORBOX);
    SetUnhandledExceptionFilter(HasSwitch("/logexception") ? LogExceptionInfo : CrashDumpFilter);
    FatalErrorHook = RelaunchForErrorReport;

    if (HasSwitch("/startupfailure"))
    {
        LogInternalError("Corvane\\src\\CrashReport\\ProgramTests\\CrashingProgram", 1);
        FatalErrorHook();
    }
    if (HasSwitch("/threadcrash"))
        std::thread(Fault).join();
    if (faults)
        Fault();
    return 0;
}
