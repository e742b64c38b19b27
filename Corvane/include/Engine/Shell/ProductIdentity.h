// Who the product is, as the shell names, titles and stores it: one value that the product gives
// the application's constructor. The engine knows no product; the product library fills it.
#pragma once

#include <string>

// The named kernel objects of the two modes, each mode one mutex and one event; the wallpaper's
// pause event lets a starting screensaver pause it.
struct SInstanceNames
{
    std::string strScreensaverMutex;
    std::string strScreensaverEvent;
    std::string strWallpaperMutex;
    std::string strWallpaperEvent;
    std::string strWallpaperPauseEvent;
};

struct SProductIdentity
{
    // "Pondwick": the log's folder and the screenshots' names.
    std::string strName;
    // "Pondwick 3D Screensaver": the window title, the settings program, the crash report.
    std::string strFullName;
    // The wallpaper's window title, tray tip and balloon title.
    std::string strWallpaperTitle;
    // "pondwick": the program folder and the scene pack's name.
    std::string strId;
    // Empty: the version of the program file.
    std::string strVersion;
    // HKEY_LOCAL_MACHINE key of the developer switches.
    std::string strMakerKey;
    // HKEY_LOCAL_MACHINE key of the user's settings; the HKEY_CURRENT_USER key of the desktop the
    // wallpaper replaced.
    std::string strProductKey;
    SInstanceNames instanceNames;
    // The window message the settings program broadcasts after it saved.
    std::string strReloadMessage;
    // The name of the wallpaper's value in the user's Run key.
    std::string strAutorunValue;
};
