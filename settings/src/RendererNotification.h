// Tells a running renderer, screensaver or animated wallpaper, to read its settings again: the
// registered message goes to its window when one is found, else to every top-level window.
#pragma once

#include "Product/ProductFacts.h"

#include <windows.h>

// The windows that the search for the renderer meets; each 0 until found.
struct DesktopWindows
{
    // "Progman"
    HWND programManager = nullptr;
    // The "SHELLDLL_DefView" that holds the desktop's icon list.
    HWND iconView = nullptr;
    // The "SysListView32" of the desktop icons.
    HWND iconList = nullptr;
    // A window of the renderer ("Direct3D Window"); with several monitors any of them serves, as
    // they share one window procedure.
    HWND renderer = nullptr;
};

// Both programs register the message under kReloadSettingsMessageName (Product/ProductFacts.h).

// Walks the top-level windows and their descendants until the icon view, the icon list and the
// renderer are all known; a later match replaces an earlier one until then.
void FindRendererWindow(DesktopWindows& windows);

// Posts the message; nothing waits for the renderer.
void NotifyRendererSettingsChanged();
