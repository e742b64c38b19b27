// The start-up of the screensaver application: special switches, one instance a mode, the log with
// its first lines, the tuning tree, the settings, then the framework's own start.
#include "Engine/Shell/ScreensaverApp.h"

#include "Engine/CrashReport/CrashReport.h"
#include "Engine/Shell/ProductTexts.h"
#include "Engine/Shell/ShellLog.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/Registry.h"
#include "Engine/Utils/SystemHelpers.h"
#include "WallpaperSteps.h"

#include <ctime>

namespace
{
constexpr int kMissingResourceExitCode = 0;
constexpr DWORD kAutorunDelayMilliseconds = 5000;
// The error-report path always ends the process with this code.
constexpr int kErrorReportExitCode = 1;

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

void HandleMissingResourceSwitch(CScreensaverApp& app, const std::string& processLine)
{
    if (!Contains(processLine, "/SHOWNORES"))
        return;
    app.System().ShowMessage(app.TranslateText("Can't find the resource file! Please reinstall screensaver."),
                             app.TranslateText("Error!"), MB_ICONERROR | MB_OK);
    app.System().ExitProcess(kMissingResourceExitCode);
}

std::string LogPathOf(CScreensaverApp& app, std::string* refusal = nullptr)
{
    return GetShellLogPath(app.Identity().strName, app.Identity().strUserDataFolder, app.IsWallpaperMode(), refusal);
}

// The log of the failed run is not opened here, so it stays as that run left it. It goes first
// (empty when the run wrote none), then its minidump: the report dialog takes them and never
// returns; without it the process ends as it would.
void HandleErrorReportSwitch(CScreensaverApp& app, const std::string& processLine)
{
    if (!Contains(processLine, "/SHOWEXCEPTION"))
        return;
    const std::vector<std::string> files = GetFailedRunReportFiles();
    app.ReadSettings();
    app.System().ShowErrorReport(files);
    app.System().ExitProcess(kErrorReportExitCode);
}

void OpenLog(CScreensaverApp& app)
{
    std::string refusal;
    const std::string path = LogPathOf(app, &refusal);
    // Without a file the log keeps its text in memory only. After another instance of the mode the
    // file goes on from its lines, so that they still say why it ended.
    if (!path.empty() && app.Instance().IsAlone())
        GlobalLog.Open(path.c_str());
    else if (!path.empty())
        GlobalLog.OpenAppending(path.c_str());
    if (!refusal.empty())
        LogPrint(GlobalLog, "%s", refusal.c_str());
}

void CopySettingsIntoFramework(CScreensaverApp& app)
{
    CShellSettings& settings = app.Settings();
    app.Windows().SetCurrentMonitor(static_cast<uint32_t>(settings.GetInt("CurMonitor")));
    app.Windows().SetMultiMonitorMode(settings.GetInt("EnableMultiMonitorMode") != 0);
    app.Windows().SetShowBlackScreens(settings.GetInt("ShowBlackScreens") != 0);
    app.Devices().Wishes().bAntialiasing = settings.GetInt("EnableAntialiasing") != 0;
    app.Devices().Wishes().nAntialiasingQuality = static_cast<uint32_t>(settings.GetInt("AntialiasingQualityLevel"));
}
}  // namespace

HRESULT CScreensaverApp::Create(HINSTANCE instance)
{
    // Before anything else: the crash handling learns the full product name (it names the report),
    // its key and its maker (the dialog names them), and the report dialog's "Send Error Report"
    // where to store the time of the report.
    SetCrashReportProduct(m_Identity.strFullName, m_Identity.strProductKey, m_Identity.strMakerName);
    // A wallpaper's report instance runs as a wallpaper too, so that it sends the wallpaper's log.
    SetRelaunchSwitches(IsWallpaperMode() ? kWallpaperSwitch : "");
    ErrorReportSentHook = StoreErrorReportTime;
    const std::string processLine = m_System.GetProcessCommandLine();
    HandleMissingResourceSwitch(*this, processLine);
    HandleErrorReportSwitch(*this, processLine);

    const bool acquired = m_Instance.Acquire(IsWallpaperMode());
    if (!Testing().IsOn())
        srand(static_cast<unsigned>(time(nullptr)));

    const std::string& title = IsWallpaperMode() ? m_Identity.strWallpaperTitle : m_Identity.strFullName;
    m_strWindowTitle = title + MakeTitleNotice(m_Identity.strMakerName);
    Windows().SetTitle(m_strWindowTitle.c_str());
    OpenLog(*this);
    LogShellStartLines(title, m_Identity.strVersion, GetBuildHash());
    m_Instance.LogStart();
    if (!acquired)
    {
        // The file is the running instance's: this one's lines stay at its end, and it ends.
        GlobalLog.Close();
        return E_FAIL;
    }
    // No system crash box: a crash or a failed start-up goes to the error report.
    m_System.InstallCrashHandling();
    PrepareWallpaperDesktop(*this);

    m_Overlay.LoadTuning();
    std::string appPath;
    RegistryReadString(HKEY_LOCAL_MACHINE, m_Identity.strProductKey, "AppPath", appPath, RegistryView::Force64);
    LogPrint(GlobalLog, "Installation directory: %s\n", appPath.c_str());
    Tuning().SetChangeHandler(this);
    ReadSettings();
    CopySettingsIntoFramework(*this);
    if (m_Settings.GetInt("DisableMonitorSleep") != 0)
        Power().SetDisableMonitorSleep(true);

    if (IsWallpaperMode() && IsStartedByExplorer())
    {
        // Started at logon by the autorun value: the desktop needs a moment to be ready.
        LogPrint(GlobalLog, "Autorun\n");
        SleepPrecise(kAutorunDelayMilliseconds);
    }
    // A wallpaper window becomes a child of the desktop's window only when it is windowed already.
    if (IsWallpaperMode())
    {
        LogPrint(GlobalLog, "Switching to windowed mode\n");
        Devices().SetWindowed(true);
    }

    const HRESULT created = CD3DApplication::Create(instance);
    return FAILED(created) ? created : S_OK;
}
