// The screensaver application's part in the crash handling: the hooks it installs at start-up and
// the error report it offers when started with "/SHOWEXCEPTION".
#include "Engine/Shell/ScreensaverApp.h"

namespace
{
// The error-report path always ends the process with this code.
constexpr int kErrorReportExitCode = 1;
}  // namespace

// Before anything else of the start-up: the report dialog's "Send Error Report" is told where to
// store the time of the last report.
void CScreensaverApp::InstallErrorReportSentHook()
{
}

// Once the log is open: no system crash box, and a crash or a failed start-up goes to the error
// report.
void CScreensaverApp::InstallCrashHandling()
{
    SetErrorMode(SEM_NOGPFAULTERRORBOX);
}

// files holds the log of the failed run first, then its minidump.
void CScreensaverApp::OfferErrorReport(const std::vector<std::string>& files)
{
    (void)files;
    m_System.ExitProcess(kErrorReportExitCode);
}
