// The animated wallpaper's tray icon on the application: its balloon, the messages a live output
// handles before the rest of the window procedure (the tray callback, a re-created taskbar, a new
// desktop picture) and the menu's commands.
#include "Engine/Shell/ScreensaverApp.h"

#include "Engine/Shell/TrayMenu.h"
#include "WallpaperSteps.h"

namespace
{
constexpr float kStoppedBalloonSeconds = 3.0f;

// What the menu shows is taken here, on the main thread; its thread reads nothing of the
// application. The menu always offers the sound and music switches.
void ShowTrayMenu(CScreensaverApp& app)
{
    STrayMenuState state;
    state.bRunning = app.IsRenderingActive();
    state.bSoundsItem = true;
    state.bSoundsOn = app.Sounds().GetSoundsInWallpaper();
    state.bMusicItem = true;
    state.bMusicOn = app.Sounds().GetMusicInWallpaper();
    state.bRunAtStartup = app.WallpaperControl().GetRunAtStartup();
    StartTrayMenuThread(app.WallpaperControl().GetTrayCommandWindow(),
                        MakeTrayMenuItems(state, [&app](const std::string& key) { return app.TranslateText(key); }));
}
}  // namespace

void ShowTrayBalloon(CScreensaverApp& app, const std::string& text, float seconds)
{
    app.WallpaperControl().TrayIcon().ShowBalloon(app.Identity().strWallpaperTitle, app.TranslateText(text), seconds);
}

void ShowWallpaperStoppedBalloon(CScreensaverApp& app)
{
    ShowTrayBalloon(app, "Wallpaper has been stopped.", kStoppedBalloonSeconds);
}

bool HandleWallpaperMessage(CScreensaverApp& app, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWallpaperControl& control = app.WallpaperControl();
    if (message == WM_SETTINGCHANGE && wParam == SPI_SETDESKWALLPAPER)
    {
        // The user chose another desktop picture: the output gives way to it.
        if (app.IsRenderingActive() && control.HasDesktopWallpaperChanged())
        {
            app.StopWallpaper();
            ShowWallpaperStoppedBalloon(app);
        }
        return true;
    }
    if (message == kTrayCallbackMessage)
    {
        if (lParam == WM_RBUTTONUP)
        {
            control.SetTrayCommandWindow(window);
            ShowTrayMenu(app);
        }
        return true;
    }
    if (message != 0 && message == control.TrayIcon().GetTaskbarCreatedMessage())
        control.TrayIcon().Refresh();
    return false;
}

void OnTrayCommand(CScreensaverApp& app, WORD command)
{
    switch (command)
    {
    case kTrayCommandExit:
        app.CloseRenderer();
        break;
    case kTrayCommandStart:
        app.StartWallpaper();
        break;
    case kTrayCommandStop:
        app.StopWallpaper();
        break;
    case kTrayCommandSettings:
        app.StartSettingsProgram();
        break;
    case kTrayCommandRunAtStartup:
        app.WallpaperControl().ToggleRunAtStartup();
        break;
    case kTrayCommandRestart:
        app.RestartWallpaper();
        break;
    case kTrayCommandSounds:
        app.Sounds().ToggleSoundsInWallpaper(app.IsRenderingActive());
        break;
    case kTrayCommandMusic:
        app.Sounds().ToggleMusicInWallpaper(app.IsRenderingActive());
        break;
    }
}
