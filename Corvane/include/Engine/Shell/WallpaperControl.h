// The animated wallpaper's own controls: the tray icon with the window its menu posts to, the
// autorun value in the user's Run key ("/w" at logon), the watch on the desktop picture, and the
// pause while a screensaver runs, checked at most once a second. The application drives them:
// the menu's commands start, stop and restart the output, which touch the framework.
#pragma once

#include "Engine/Shell/DesktopWallpaperWatch.h"
#include "Engine/Shell/TrayIcon.h"

#include <windows.h>

#include <string>

// The command-line switch that starts the renderer as the animated wallpaper.
constexpr char kWallpaperSwitch[] = "/w";

class CWallpaperControl
{
public:
    // autorunValue names the program's value in the Run key.
    explicit CWallpaperControl(std::string autorunValue);

    // The icon with the wallpaper title as its tip and balloon title.
    CTrayIcon& TrayIcon() { return m_TrayIcon; }
    void AddTrayIcon(HWND window, const std::string& title) { m_TrayIcon.Add(window, title); }
    // The window the menu posts its command to: the one that had the last right click.
    HWND GetTrayCommandWindow() const { return m_hTrayCommandWindow; }
    void SetTrayCommandWindow(HWND window) { m_hTrayCommandWindow = window; }

    // The autorun value: the quoted program path and "/w"; read at start and on the settings
    // program's reload message, written only when the choice changed.
    std::string BuildAutorunCommand() const;
    void ReadAutorunValue();
    void WriteAutorunValue();
    void ToggleRunAtStartup();
    // "/w /a": the wallpaper asks to be started at logon from now on.
    void WriteAutorunOfSwitch();
    bool GetRunAtStartup() const { return m_bRunAtStartup; }
    void SetRunAtStartup(bool on) { m_bRunAtStartup = on; }

    // The watch on the desktop picture: true once for each change of the picture setting.
    void WatchDesktopWallpaper() { m_DesktopWatch.Start(); }
    bool HasDesktopWallpaperChanged() { return m_DesktopWatch.HasChanged(); }
    // After the main loop: a changed autorun choice is written, the icon and the watch go.
    void Finish();

    // The pause check's pace: true at most once a second (the first call starts the count).
    bool IsPauseCheckDue(DWORD now);
    bool IsPaused() const { return m_bPaused; }
    void SetPaused(bool paused) { m_bPaused = paused; }

private:
    std::string m_strAutorunValue;
    CTrayIcon m_TrayIcon;
    HWND m_hTrayCommandWindow = nullptr;
    bool m_bRunAtStartup = false;
    bool m_bRunAtStartupChanged = false;
    CDesktopWallpaperWatch m_DesktopWatch;
    bool m_bPaused = false;
    bool m_bCheckStarted = false;
    DWORD m_dwLastCheck = 0;
};
