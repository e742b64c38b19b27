// The screensaver application's part in the crash handling: the hooks it installs at start-up and
// the error report it offers when started with "/SHOWEXCEPTION". The crash filter, the relaunch for
// the report and the report dialog belong to the crash handling itself, which fills the three
// places below.
#include "Engine/Shell/ScreensaverApp.h"

#include "Engine/CrashReport/CrashReport.h"

namespace
{
// The error-report path always ends the process with this code.
constexpr int kErrorReportExitCode = 1;
}  // namespace

// Before anything else of the start-up: the crash handling learns the full product name (it names
// the report), and the report dialog's "Send Error Report" where to store the time of the report.
void CScreensaverApp::InstallErrorReportSentHook()
{
    SetCrashReportProductName(m_strFullProductName);
    ErrorReportSentHook = StoreErrorReportTime;
}

// Once the log is open: no system crash box, and a crash (the unhandled-exception filter) or a
// failed start-up (FatalErrorHook) goes to the error report.
void CScreensaverApp::InstallCrashHandling()
{
    m_System.InstallCrashHandling();
}

// files holds the log of the failed run first (empty when logging is off), then its minidump. The
// report dialog takes them here and never returns; without it the process ends as it would.
void CScreensaverApp::OfferErrorReport(const std::vector<std::string>& files)
{
    m_System.ShowErrorReport(files);
    m_System.ExitProcess(kErrorReportExitCode);
}
