// The animated wallpaper's run states: running (the active flag set), stopped (by the user, or by
// a new desktop picture) and paused (while a screensaver runs). A stop gives the desktop back; a
// pause leaves it as it is. Sounds and music fall silent with either, and the shell remembers what
// it muted so that a start or a resume brings back exactly that.
#include "Engine/Shell/ScreensaverApp.h"

#include "Engine/D3DApplication/DesktopWallpaper.h"
#include "Engine/Sound/MusicPlayer.h"
#include "Engine/Sound/SoundObject.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/Timer.h"

#include <mmsystem.h>

namespace
{
constexpr DWORD kWallpaperCheckMilliseconds = 1000;
}  // namespace

// Once the device exists and the output is live: the autorun choice, the tray icon and the watch on
// the desktop picture.
void CScreensaverApp::SetUpWallpaperControl()
{
    if (!IsWallpaperMode() || !Wallpaper().IsLive())
        return;
    ReadAutorunValue();
    AddTrayIcon();
    WatchDesktopWallpaper();
}

// After the main loop: a changed autorun choice is written, the icon and the watch go.
void CScreensaverApp::FinishWallpaperControl()
{
    if (!IsWallpaperMode() || !Wallpaper().IsLive())
        return;
    WriteAutorunValue();
    RemoveTrayIcon();
    m_DesktopWatch.Stop();
}

void CScreensaverApp::WatchDesktopWallpaper()
{
    m_DesktopWatch.Start();
}

bool CScreensaverApp::HasDesktopWallpaperChanged()
{
    return m_DesktopWatch.HasChanged();
}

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
    MuteWallpaperSound();
}

// Resumes in place unless the desktop changed under the output (another resolution, or the
// composed desktop's composition switched off): then a new process starts it afresh.
void CScreensaverApp::StartWallpaper()
{
    IDesktopSystem& desktop = Wallpaper().GetDesktopSystem();
    const bool composition = desktop.IsCompositionEnabled();
    LogPrint(GlobalLog, "Start wallpaper: composition %s\n", composition ? "Enabled" : "Disabled");
    if (IsDisplayModeChanged(Windows().GetCurrentMonitor()) || (Windows().IsDwmWallpaper() && !composition))
    {
        RestartWallpaper();
    }
    else
    {
        ResumeWallpaperClock();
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
    UnmuteWallpaperSound();
}

// The game time stands still across a stop or a pause: the next frame step measures from now.
void CScreensaverApp::ResumeWallpaperClock()
{
    Timer().SetTime(static_cast<float>(Timer().GetTime()));
    SetRenderingActive(true);
}

void CScreensaverApp::MuteWallpaperSound()
{
    if (m_bSoundReady && GetSoundsInWallpaper())
    {
        SoundObject::ToggleMuteAll();
        m_bSoundsMutedByShell = true;
    }
    if (m_pMusicPlayer && GetMusicInWallpaper())
    {
        m_pMusicPlayer->ToggleMute();
        m_bMusicMutedByShell = true;
    }
}

void CScreensaverApp::UnmuteWallpaperSound()
{
    if (m_bSoundReady && GetSoundsInWallpaper() && m_bSoundsMutedByShell)
    {
        SoundObject::ToggleMuteAll();
        m_bSoundsMutedByShell = false;
    }
    if (m_pMusicPlayer && GetMusicInWallpaper() && m_bMusicMutedByShell)
    {
        m_pMusicPlayer->ToggleMute();
        m_bMusicMutedByShell = false;
    }
}

// A screensaver starting over the wallpaper pauses it; once no screensaver holds its mutex the
// wallpaper goes on. Checked at most once a second.
void CScreensaverApp::CheckWallpaperPause()
{
    const DWORD now = timeGetTime();
    if (!m_bWallpaperCheckStarted)
    {
        m_bWallpaperCheckStarted = true;
        m_dwLastWallpaperCheck = now;
    }
    if (now - m_dwLastWallpaperCheck <= kWallpaperCheckMilliseconds)
        return;
    if (m_bWallpaperPaused && !IsRenderingActive() && !CInstanceGuard::IsScreensaverRunning())
    {
        ResumeWallpaperClock();
        UnmuteWallpaperSound();
        m_bWallpaperPaused = false;
        LogPrint(GlobalLog, "Wallpaper resumed\n");
    }
    // The event resets itself: a request that finds the wallpaper stopped is used up.
    if (m_Instance.IsPauseRequested() && IsRenderingActive())
    {
        SetRenderingActive(false);
        MuteWallpaperSound();
        m_bWallpaperPaused = true;
        LogPrint(GlobalLog, "Wallpaper paused while a screensaver runs\n");
    }
    m_dwLastWallpaperCheck = now;
}
