// The product's facts that the renderer and the settings program share. The engine knows none of
// them: the renderer hands them over as its identity value (GetProductIdentity) and as parameters.
#pragma once

#include "Engine/Shell/ProductIdentity.h"

// HKEY_LOCAL_MACHINE (64-bit view): the maker's developer switches and usage statistics.
extern const char kMakerKey[];
// HKEY_LOCAL_MACHINE (64-bit view): the user's settings; HKEY_CURRENT_USER: the desktop the
// wallpaper replaced.
extern const char kProductSettingsKey[];
// "Pondwick 3D Screensaver": the settings program's and the renderer's file names and titles.
extern const char kProductFullName[];
extern const char kProductVersion[];
// The message the settings program broadcasts after it saved, so that a running renderer reads
// the settings again.
extern const char kReloadSettingsMessageName[];
// The wallpaper's value in the user's Run key.
extern const char kAutorunValueName[];
// The maker's website: the usage statistics' origin.
extern const char kMakerWebsite[];

// The renderer's identity: names, version, keys and the names of its kernel objects.
SProductIdentity GetProductIdentity();
