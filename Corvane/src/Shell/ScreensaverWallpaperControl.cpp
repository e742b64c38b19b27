// The animated wallpaper's run states: running (the active flag set), stopped (by the user, or by
// a new desktop picture) and paused (while a screensaver runs). A stop gives the desktop back; a
// pause leaves it as it is. Sounds and music fall silent with either, and the shell remembers what
// it muted so that a start or a resume brings back exactly that. Also the programs the wallpaper
// starts: itself again (the restart) and the settings program with its settings switch.
#include "Engine/Shell/ScreensaverApp.h"

#include "Engine/D3DApplication/DesktopWallpaper.h"
#include "Engine/Shell/SettingsProgram.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/SystemHelpers.h"
#include "Engine/Utils/Timer.h"
#include "ProcessStart.h"
#include "ShellServices.h"
#include "WallpaperSteps.h"

#include <mmsystem.h>

namespace
{
constexpr char kSettingsSwitch[] = "/c";

// The game time stands still across a stop or a pause: the next frame step measures from now.
void ResumeWallpaperClock(CScreensaverApp& app)
{
    app.Timer().SetTime(static_cast<float>(app.Timer().GetTime()));
    app.SetRenderingActive(true);
}
}  // namespace

void CScreensaverApp::StopWallpaper()
{
    SetRenderingActive(false);
    DesktopWallpaper* const output = Wallpaper().GetOutput();
    if (output && output->IsActive())
    {
        output->RestoreDesktopWallpaper();
        output->RestoreComposition();
    }
    else if (Windows().IsDwmWallpaper())
    {
        ShowWindow(Windows().GetMainWindow(), SW_HIDE);
        RefreshDesktop();
    }
    m_Sounds.MuteForWallpaperPause();
}

// Resumes in place unless the desktop changed under the output (another resolution, or the
// composed desktop's composition switched off): then a new process starts it afresh.
void CScreensaverApp::StartWallpaper()
{
    IDesktopSystem& desktop = Wallpaper().GetDesktopSystem();
    const bool composition = desktop.IsCompositionEnabled();
    LogPrint(GlobalLog, "Start wallpaper: composition %s\n", composition ? "Enabled" : "Disabled");
    const bool displayModeChanged = IsDisplayModeChanged(Devices(), Windows().GetCurrentMonitor());
    if (displayModeChanged || (Windows().IsDwmWallpaper() && !composition))
    {
        RestartWallpaper();
    }
    else
    {
        ResumeWallpaperClock(*this);
        DesktopWallpaper* const output = Wallpaper().GetOutput();
        if (output && output->IsActive())
        {
            output->SetDesktopWallpaper();
            output->SetDesktopBackgroundColor();
            output->SwitchCompositionOff();
        }
        else if (Windows().IsDwmWallpaper())
        {
            ShowWindow(Windows().GetMainWindow(), SW_SHOWNA);
            RefreshDesktop();
        }
    }
    m_Sounds.UnmuteAfterWallpaperPause();
}

// A new process of the program takes over: it finds this one's mutex and asks it to close. When
// it cannot be started the shell is asked to open the program with the wallpaper switch.
void CScreensaverApp::RestartWallpaper()
{
    const std::string command = m_WallpaperControl.BuildAutorunCommand();
    LogPrint(GlobalLog, "Restarting %s ... ", command.c_str());
    if (!StartProcessAndLog(m_System, command, 0))
        m_System.OpenProgram(GetModulePath(), kWallpaperSwitch);
    GlobalLog.Close();
    CloseRenderer();
}

// The path is quoted: it has blanks, and unquoted a program planted at its first blank would run.
void CScreensaverApp::StartSettingsProgram()
{
    const std::string command = "\"" + FindSettingsProgram(m_Identity.strFullName) + "\" " + kSettingsSwitch;
    LogPrint(GlobalLog, "Opening settings window: %s ... ", command.c_str());
    StartProcessAndLog(m_System, command, 0);
}

void CheckWallpaperPause(CScreensaverApp& app)
{
    CWallpaperControl& control = app.WallpaperControl();
    if (!control.IsPauseCheckDue(timeGetTime()))
        return;
    if (control.IsPaused() && !app.IsRenderingActive() && !app.Instance().IsScreensaverRunning())
    {
        ResumeWallpaperClock(app);
        app.Sounds().UnmuteAfterWallpaperPause();
        control.SetPaused(false);
        LogPrint(GlobalLog, "Wallpaper resumed\n");
    }
    // The event resets itself: a request that finds the wallpaper stopped is used up.
    if (app.Instance().IsPauseRequested() && app.IsRenderingActive())
    {
        app.SetRenderingActive(false);
        app.Sounds().MuteForWallpaperPause();
        control.SetPaused(true);
        LogPrint(GlobalLog, "Wallpaper paused while a screensaver runs\n");
    }
}
