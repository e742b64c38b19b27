// Watches the user's desktop picture setting (HKCU "Control Panel\Desktop" "WallPaper") while the
// animated wallpaper runs: the user picking another picture stops the output. The registry signals
// a change of any value of that key; only a changed "WallPaper" text counts. The program's own
// desktop changes leave that text as it is.
//   watch.Start();
//   ... on WM_SETTINGCHANGE: if (watch.HasChanged()) stop the output;
#pragma once

#include <windows.h>

#include <string>

class CDesktopWallpaperWatch
{
public:
    CDesktopWallpaperWatch() = default;
    ~CDesktopWallpaperWatch();
    CDesktopWallpaperWatch(const CDesktopWallpaperWatch&) = delete;
    CDesktopWallpaperWatch& operator=(const CDesktopWallpaperWatch&) = delete;

    // Remembers the text and arms the notification.
    void Start();
    // True once for each change of the text since the last call; re-arms the notification.
    bool HasChanged();
    // The key and the event go (teardown).
    void Stop();

    const std::string& GetRememberedText() const { return m_strDesktopWallpaperValue; }

private:
    void Arm();

    std::string m_strDesktopWallpaperValue;
    HANDLE m_hDesktopKeyEvent = nullptr;
    HKEY m_hDesktopKey = nullptr;
};
