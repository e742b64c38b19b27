/*
 * Pure rules for enabling dependent controls, decided from their arguments alone.
 */
#include "DialogRules.h"

bool IsWidescreenEmulationAvailable(int aspectCode, unsigned desktopWidth, unsigned desktopHeight)
{
    switch (aspectCode)
    {
    case Aspect5To4:
    case Aspect4To3:
        return true;
    case AspectAutodetect:
        // A zero height is refused before the division. For example, 1280x1024 gives 1.25
        // (available) and 1440x900 gives 1.6 (not available).
        return desktopHeight != 0 && static_cast<float>(desktopWidth) / static_cast<float>(desktopHeight) < 1.59f;
    default:
        return false;
    }
}

bool IsEditPlaylistEnabled(int disableMusic, int usePlaylist)
{
    return disableMusic == 0 && usePlaylist != 0;
}
