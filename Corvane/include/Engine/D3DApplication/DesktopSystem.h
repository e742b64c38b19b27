// What the wallpaper output reads and changes outside the program: the desktop picture, its
// "WallpaperStyle", the desktop background colour, desktop composition, and the DirectDraw driver
// the overlay is made on. The real one works on the user's desktop; tests hand in a fake, so that
// the desktop of the test machine stays as it was.
#pragma once

#include <windows.h>

#include <string>

struct IDirectDraw7;

class IDesktopSystem
{
public:
    virtual ~IDesktopSystem() = default;

    // SPI_GETDESKWALLPAPER (260 characters); SPI_SETDESKWALLPAPER with SPIF_SENDCHANGE.
    virtual std::string GetWallpaper() = 0;
    virtual bool SetWallpaper(const std::string& path) = 0;
    // HKCU "Control Panel\Desktop" "WallpaperStyle"; empty when there is none.
    virtual std::string GetWallpaperStyle() = 0;
    virtual void SetWallpaperStyle(const std::string& style) = 0;
    // COLOR_BACKGROUND.
    virtual COLORREF GetBackgroundColor() = 0;
    virtual bool SetBackgroundColor(COLORREF color) = 0;
    // Every window repaints its whole area.
    virtual void RedrawDesktop() = 0;
    virtual bool IsCompositionEnabled() = 0;
    virtual void SwitchComposition(bool on) = 0;
    // The DirectDraw 7 object of the default display driver; logs why when it cannot be made.
    virtual HRESULT CreateDirectDraw(IDirectDraw7** directDraw) = 0;
};

IDesktopSystem& GetRealDesktopSystem();
