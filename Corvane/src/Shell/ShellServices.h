// What the running wallpaper asks the desktop shell and the display again after its start (the
// start's own search for the wallpaper window is the application's FindWallpaperWindow).
#pragma once

#include <cstdint>

class CDeviceSetup;

// Asks the desktop shell for its worker window behind the icons again ("Progman" repaints the
// desktop layer with it).
void RefreshDesktop();
// The adapter's display mode is no longer the size the desktop had at the start.
bool IsDisplayModeChanged(const CDeviceSetup& devices, uint32_t adapter);
