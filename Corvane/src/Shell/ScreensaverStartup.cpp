// The start-up of the screensaver application: special switches, one instance a mode, the log with
// its first lines, the tuning tree, the settings, then the framework's own start.
#include "Engine/Shell/ScreensaverApp.h"

#include "Engine/Shell/ProductTexts.h"
#include "Engine/Shell/ShellLog.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/Registry.h"
#include "Engine/Utils/SystemHelpers.h"

#include <ctime>

namespace
{
constexpr int kMissingResourceExitCode = 0;
constexpr DWORD kAutorunDelayMilliseconds = 5000;
const char kDumpFileName[] = "minidump.dmp";
const char kReloadRegInfoMessage[] = "BrightmoorReloadRegInfoMessage";

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}
}  // namespace

HRESULT CScreensaverApp::Create(HINSTANCE instance)
{
    InstallErrorReportSentHook();
    const std::string processLine = m_System.GetProcessCommandLine();
    HandleMissingResourceSwitch(processLine);
    HandleErrorReportSwitch(processLine);

    // Nothing else of the start-up has happened when another instance does not give way.
    if (!m_Instance.Acquire(IsWallpaperMode()))
        return E_FAIL;
    if (!Testing().IsOn())
        srand(static_cast<unsigned>(time(nullptr)));

    MakeWindowTitle();
    OpenLog();
    LogShellStartLines(IsWallpaperMode() ? m_strWallpaperTitle : m_strFullProductName, m_strVersion, GetBuildHash());
    InstallCrashHandling();
    PrepareWallpaperDesktop();

    m_Overlay.LoadTuning();
    std::string appPath;
    RegistryReadString(HKEY_LOCAL_MACHINE, m_Settings.GetProductKey(), "AppPath", appPath, RegistryView::Force64);
    LogPrint(GlobalLog, "Installation directory: %s\n", appPath.c_str());
    Tuning().SetChangeHandler(this);
    ReadSettings();
    CopySettingsIntoFramework();
    m_uReloadRegInfoMessage = RegisterWindowMessageA(kReloadRegInfoMessage);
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

void CScreensaverApp::HandleMissingResourceSwitch(const std::string& processLine)
{
    if (!Contains(processLine, "/SHOWNORES"))
        return;
    m_System.ShowMessage(TranslateText("Can't find the resource file! Please reinstall screensaver."),
                         TranslateText("Error!"), MB_ICONERROR | MB_OK);
    m_System.ExitProcess(kMissingResourceExitCode);
}

// The log of the failed run is not opened here, so it stays as that run left it.
void CScreensaverApp::HandleErrorReportSwitch(const std::string& processLine)
{
    if (!Contains(processLine, "/SHOWEXCEPTION"))
        return;
    const std::vector<std::string> files = {
        GetShellLogPath(m_strProductName, m_strFullProductName, IsWallpaperMode()),
        GetTemporaryFolder() + kDumpFileName,
    };
    ReadSettings();
    OfferErrorReport(files);
}

void CScreensaverApp::MakeWindowTitle()
{
    m_strWindowTitle = (IsWallpaperMode() ? m_strWallpaperTitle : m_strFullProductName) + MakeTitleNotice();
    Windows().SetTitle(m_strWindowTitle.c_str());
}

void CScreensaverApp::OpenLog()
{
    std::string refusal;
    const std::string path = GetShellLogPath(m_strProductName, m_strFullProductName, IsWallpaperMode(), &refusal);
    // Without a file the log keeps its text in memory only.
    if (!path.empty())
        GlobalLog.Open(path.c_str());
    if (!refusal.empty())
        LogPrint(GlobalLog, "%s", refusal.c_str());
}

void CScreensaverApp::CopySettingsIntoFramework()
{
    Windows().SetCurrentMonitor(static_cast<uint32_t>(m_Settings.GetInt("CurMonitor")));
    Windows().SetMultiMonitorMode(m_Settings.GetInt("EnableMultiMonitorMode") != 0);
    Windows().SetShowBlackScreens(m_Settings.GetInt("ShowBlackScreens") != 0);
    Devices().Wishes().bAntialiasing = m_Settings.GetInt("EnableAntialiasing") != 0;
    Devices().Wishes().nAntialiasingQuality = static_cast<uint32_t>(m_Settings.GetInt("AntialiasingQualityLevel"));
}
