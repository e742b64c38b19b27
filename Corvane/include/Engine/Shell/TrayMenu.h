// The wallpaper tray icon's popup menu. What it shows is taken on the main thread, as items with
// their texts and states, and handed to a thread of its own: the settings may be read again on the
// main thread while the menu is open. The thread shows the menu at the cursor and posts the chosen
// command (0 when the menu was dismissed) to the window as WM_COMMAND, so that every command runs
// on the main thread.
//   StartTrayMenuThread(window, MakeTrayMenuItems(state, translate));
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// The menu's commands, WM_COMMAND identifiers.
enum TrayCommand : WORD
{
    kTrayCommandExit = 1001,
    kTrayCommandStart = 1002,
    kTrayCommandStop = 1003,
    kTrayCommandSettings = 1004,
    kTrayCommandRunAtStartup = 1006,
    kTrayCommandRestart = 1007,
    kTrayCommandSounds = 1008,
    kTrayCommandMusic = 1009,
};

// What the menu shows of the application.
struct STrayMenuState
{
    // The output runs (the active flag).
    bool bRunning = false;
    bool bSoundsItem = true;
    bool bSoundsOn = false;
    bool bMusicItem = true;
    bool bMusicOn = false;
    bool bRunAtStartup = false;
};

// One menu line: a command with its text and MF_ flags, or a separator (id 0).
struct STrayMenuItem
{
    WORD id = 0;
    std::string strText;
    UINT flags = MF_SEPARATOR;
};

// The menu's lines in their order, the texts translated.
std::vector<STrayMenuItem> MakeTrayMenuItems(const STrayMenuState& state,
                                             const std::function<std::string(const std::string&)>& translate);
// The popup menu of the lines; null when it cannot be made.
HMENU BuildTrayMenu(const std::vector<STrayMenuItem>& items);
// Shows the menu on a thread of its own, which owns the lines; the chosen command goes to the
// window. False when the thread could not be started.
bool StartTrayMenuThread(HWND commandWindow, std::vector<STrayMenuItem> items);
