// When the settings dialog's dependent controls are enabled, from the settings they depend on.
#pragma once

// Aspect-ratio codes of the monitor aspect list.
enum AspectRatioCode : int
{
    Aspect5To4 = 0,
    Aspect4To3 = 1,
    Aspect16To9 = 2,
    Aspect16To10 = 3,
    AspectAutodetect = 4,
};

// Emulating a wide screen makes sense on a monitor that is not already wide: 5:4 and 4:3 always,
// an autodetected one when its desktop is narrower than 1.59 (unknown sizes count as wide).
bool IsWidescreenEmulationAvailable(int aspectCode, unsigned desktopWidth, unsigned desktopHeight);

bool IsEditPlaylistEnabled(int disableMusic, int usePlaylist);
