// The animated wallpaper's tray icon on the application: the icon itself, its balloon, the
// messages a live output handles before the rest of the window procedure (the tray callback, a
// re-created taskbar, a new desktop picture) and the menu's commands.
#include "Engine/Shell/ScreensaverApp.h"

#include "Engine/Shell/TrayMenu.h"

namespace
{
constexpr LRESULT kHandled = 0;
constexpr LRESULT kNotHandled = -1;
constexpr float kStoppedBalloonSeconds = 3.0f;
}  // namespace

void CScreensaverApp::AddTrayIcon()
{
    m_TrayIcon.Add(Windows().GetMainWindow(), m_strWallpaperTitle);
}

void CScreensaverApp::RefreshTrayIcon()
{
    m_TrayIcon.Refresh();
}

void CScreensaverApp::RemoveTrayIcon()
{
    m_TrayIcon.Remove();
}

void CScreensaverApp::ShowTrayBalloon(const std::string& text, float seconds)
{
    m_TrayIcon.ShowBalloon(m_strWallpaperTitle, TranslateText(text), seconds);
}

// The output stopped without the user's command.
void CScreensaverApp::ShowWallpaperStoppedBalloon()
{
    ShowTrayBalloon("Wallpaper has been stopped.", kStoppedBalloonSeconds);
}

LRESULT CScreensaverApp::HandleWallpaperMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SETTINGCHANGE && wParam == SPI_SETDESKWALLPAPER)
    {
        // The user chose another desktop picture: the output gives way to it.
        if (IsRenderingActive() && HasDesktopWallpaperChanged())
        {
            StopWallpaper();
            ShowWallpaperStoppedBalloon();
        }
        return kHandled;
    }
    if (message == kTrayCallbackMessage)
    {
        if (lParam == WM_RBUTTONUP)
        {
            m_hTrayCommandWindow = window;
            ShowTrayMenu();
        }
        return kHandled;
    }
    if (message != 0 && message == m_TrayIcon.GetTaskbarCreatedMessage())
        RefreshTrayIcon();
    return kNotHandled;
}

// What the menu shows is taken here, on the main thread; its thread reads nothing of the
// application.
void CScreensaverApp::ShowTrayMenu()
{
    STrayMenuState state;
    state.bRunning = IsRenderingActive();
    state.bSoundsItem = m_bSoundsMenuItem;
    state.bSoundsOn = GetSoundsInWallpaper();
    state.bMusicItem = m_bMusicMenuItem;
    state.bMusicOn = GetMusicInWallpaper();
    state.bRunAtStartup = m_bRunAtStartup;
    StartTrayMenuThread(m_hTrayCommandWindow,
                        MakeTrayMenuItems(state, [this](const std::string& key) { return TranslateText(key); }));
}

void CScreensaverApp::OnTrayCommand(WORD command)
{
    static const struct
    {
        WORD command;
        void (CScreensaverApp::*action)();
    } kActions[] = {
        {kTrayCommandExit, &CScreensaverApp::CloseRenderer},
        {kTrayCommandStart, &CScreensaverApp::StartWallpaper},
        {kTrayCommandStop, &CScreensaverApp::StopWallpaper},
        {kTrayCommandSettings, &CScreensaverApp::StartSettingsProgram},
        {kTrayCommandRunAtStartup, &CScreensaverApp::ToggleRunAtStartup},
        {kTrayCommandRestart, &CScreensaverApp::RestartWallpaper},
        {kTrayCommandSounds, &CScreensaverApp::ToggleSoundsInWallpaper},
        {kTrayCommandMusic, &CScreensaverApp::ToggleMusicInWallpaper},
    };
    for (const auto& entry : kActions)
    {
        if (entry.command == command)
        {
            (this->*entry.action)();
            return;
        }
    }
}
