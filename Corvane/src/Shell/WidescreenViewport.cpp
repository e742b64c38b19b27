/*
 * Turns a monitor-shape choice into an aspect ratio and fits a viewport of a target shape,
 * centred, inside the full one. This shows a picture of one shape with bars on a screen of
 * another. The pixel shape comes from the monitor's ratio set against the mode's pixel counts.
 */
#include "Engine/Shell/WidescreenViewport.h"

#include <algorithm>

namespace
{
// The choice that stands for the desktop's own shape; its 0.0f table entry is never returned.
constexpr int kDesktopShapeChoice = 4;
const float kAspectOfChoice[] = {1.25f, 4.0f / 3.0f, 16.0f / 9.0f, 1.6f, 0.0f, 7.0f / 3.0f};
}  // namespace

float MonitorAspectRatioOfChoice(int choice, float desktopAspect, float currentAspect)
{
    if (choice < 0 || choice >= static_cast<int>(sizeof(kAspectOfChoice) / sizeof(kAspectOfChoice[0])))
        return currentAspect;
    if (choice == kDesktopShapeChoice)
        return desktopAspect > 0.0f ? desktopAspect : currentAspect;
    return kAspectOfChoice[choice];
}

D3DVIEWPORT9 EmulateWidescreenViewport(const D3DVIEWPORT9& full, float targetAspect, float monitorAspect)
{
    D3DVIEWPORT9 emulated = full;
    if (full.Width == 0 || full.Height == 0)
        return emulated;
    const float width = static_cast<float>(full.Width);
    const float height = static_cast<float>(full.Height);
    // How much wider one pixel is than tall: 1280 x 1024 on a 4:3 monitor gives 1.333 * 1024 /
    // 1280 = 1.067, so a 1.6 picture is 800 * 1.067 = 853 rows high.
    const float pixelAspect = monitorAspect * height / width;
    // A target shape that the screen cannot hold in one direction keeps the full size there.
    if (targetAspect > width / height)
    {
        emulated.Height = static_cast<DWORD>(std::min(height, width / targetAspect * pixelAspect));
        emulated.Y = full.Y + static_cast<DWORD>((height - static_cast<float>(emulated.Height)) * 0.5f);
    }
    else
    {
        emulated.Width = static_cast<DWORD>(std::min(width, height * targetAspect / pixelAspect));
        emulated.X = full.X + static_cast<DWORD>((width - static_cast<float>(emulated.Width)) * 0.5f);
    }
    return emulated;
}
