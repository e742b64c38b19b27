// Who the product is, as the shell names, titles and stores it: one value that the product gives
// the application's constructor. The engine knows no product; the product library fills it.
#pragma once

#include "Engine/D3DApplication/MakerAddresses.h"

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
    // The short name: the log's file and the screenshots' names.
    std::string strName;
    // The full name: the window title, the settings program, the crash report.
    std::string strFullName;
    // The wallpaper's window title, tray tip and balloon title.
    std::string strWallpaperTitle;
    // The short name in lower case: the program folder and the scene pack's name.
    std::string strId;
    // Empty: the version of the program file.
    std::string strVersion;
    // The maker's name: the window title's notice.
    std::string strMakerName;
    // The maker's help page and mail address (the fatal errors) and website (the statistics).
    SMakerAddresses makerAddresses;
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
    // The user's own folder in the local application data ("<maker>\<full name>"): the log, the
    // tangent and damping caches, the free camera's places.
    std::string strUserDataFolder;
    // The outside screensaver manager's events are this followed by " stop timer" and the like.
    std::string strManagerEventPrefix;
};
