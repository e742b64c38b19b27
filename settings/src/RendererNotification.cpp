/*
 * Finds the renderer's window by its class name and posts it the registered reload message, or
 * broadcasts that message when no renderer window exists. EnumWindows visits the top-level
 * windows, and for each one that is not the renderer, EnumChildWindows visits its descendants. One
 * DesktopWindows, passed through the LPARAM, collects what both callbacks find and decides when
 * the walk stops.
 */
#include "RendererNotification.h"

#include "Engine/Utils/Log.h"

#include <cstring>

namespace
{
const char kRendererClass[] = "Direct3D Window";
const char kIconListClass[] = "SysListView32";
const char kIconViewClass[] = "SHELLDLL_DefView";

bool HasClass(HWND window, const char* className)
{
    char name[1024] = {};
    GetClassNameA(window, name, sizeof(name));
    // lstrcmpA compares case-sensitively, so only the exact class name matches.
    return lstrcmpA(name, className) == 0;
}

BOOL CALLBACK EnumChildWindowsProc(HWND child, LPARAM context)
{
    DesktopWindows& windows = *reinterpret_cast<DesktopWindows*>(context);
    if (HasClass(child, kIconListClass))
    {
        const HWND parent = GetParent(child);
        // A list view of any other program is not the desktop's.
        if (parent == nullptr || !HasClass(parent, kIconViewClass))
            return TRUE;
        windows.iconView = parent;
        windows.iconList = child;
        // Returning FALSE stops the enumeration, so the walk goes on until the renderer is known
        // too.
        return windows.renderer == nullptr;
    }
    if (HasClass(child, kRendererClass))
    {
        windows.renderer = child;
        return windows.iconList == nullptr;
    }
    return TRUE;
}

BOOL CALLBACK EnumTopLevelWindowsProc(HWND window, LPARAM context)
{
    DesktopWindows& windows = *reinterpret_cast<DesktopWindows*>(context);
    if (HasClass(window, kRendererClass))
    {
        windows.renderer = window;
        // A top-level renderer ends the walk only once the icon view and the icon list are both
        // known already.
        return windows.iconList == nullptr || windows.iconView == nullptr;
    }
    // EnumChildWindows visits every descendant, not only direct children, which reaches a renderer
    // nested inside the wallpaper's host windows.
    EnumChildWindows(window, EnumChildWindowsProc, context);
    return windows.iconView == nullptr || windows.iconList == nullptr || windows.renderer == nullptr;
}
}  // namespace

void FindRendererWindow(DesktopWindows& windows)
{
    // programManager is recorded, but nothing in this search reads it.
    windows.programManager = FindWindowA("Progman", nullptr);
    EnumWindows(EnumTopLevelWindowsProc, reinterpret_cast<LPARAM>(&windows));
}

void NotifyRendererSettingsChanged()
{
    DesktopWindows windows;
    FindRendererWindow(windows);
    const UINT message = RegisterWindowMessageA(kReloadSettingsMessageName);
    if (windows.renderer != nullptr)
    {
        LogPrint(GlobalLog, "Telling the renderer to read its settings again\n");
        PostMessageA(windows.renderer, message, 0, 0);
        return;
    }
    LogPrint(GlobalLog, "No renderer window found: the settings change is broadcast\n");
    // HWND_BROADCAST posts to every top-level window, and each one that registered the same name
    // counts it.
    PostMessageA(HWND_BROADCAST, message, 0, 0);
}
