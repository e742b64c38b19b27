// The screensaver application's steps for the animated wallpaper, outside its class. Its desktop: the user's desktop
// picture, style and colour are replaced while the overlay output shows frames and given back on
// every way out of the run: the end of the main loop, an early end of the process, and a crash or
// a failed start (the fatal-error hook). A desktop that a killed run left replaced is given back
// at the next start. Each does nothing outside the wallpaper mode.
#pragma once

#include <windows.h>

#include <string>

class CScreensaverApp;

// Once the crash handling is in place: the restore goes in front of its hook (once a process),
// and what an earlier run left is mended before the desktop path is chosen.
void PrepareWallpaperDesktop(CScreensaverApp& app);
// Once the device exists: the overlay output shows the key-coloured picture in place of the user's.
void SetUpWallpaperOutput(CScreensaverApp& app);
// The user's picture, style and colour come back, the renderers go, and composition is switched
// on again only when this run switched it off.
void FinishWallpaperRun(CScreensaverApp& app);
// Each idle pass of the wallpaper: a screensaver starting over it pauses it (its sounds and music
// fall silent); once no screensaver holds its mutex it goes on. Checked at most once a second.
void CheckWallpaperPause(CScreensaverApp& app);

// Messages of a live wallpaper before the rest of the window procedure: a new desktop picture
// stops the output, a right click on the icon opens the menu, a new taskbar gets the icon. True
// when the message is finished.
bool HandleWallpaperMessage(CScreensaverApp& app, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The tray menu's command, posted to the window.
void OnTrayCommand(CScreensaverApp& app, WORD command);
// A balloon with the translated text, the wallpaper title as its title.
void ShowTrayBalloon(CScreensaverApp& app, const std::string& text, float seconds);
// The output stopped without the user's command.
void ShowWallpaperStoppedBalloon(CScreensaverApp& app);
