// The display shape rules of the screensaver shell: the aspect ratio of the monitor as the user
// describes it, and the viewport that shows a wide picture on a screen of another shape (black
// bars above and below, or left and right). Pixels need not be square: a 1280 x 1024 mode on a
// 4:3 monitor has pixels 1.0667 times as wide as high.
#pragma once

#include <d3d9.h>

// The ratio of a "MonitorAspectRatio" choice: 0 5:4, 1 4:3, 2 16:9, 3 16:10, 4 the desktop's own
// shape (desktopAspect, when it is known, i.e. above 0), 5 21:9; any other the current ratio.
float MonitorAspectRatioOfChoice(int choice, float desktopAspect, float currentAspect);

// The full viewport reduced to targetAspect on a monitor of monitorAspect, centred.
D3DVIEWPORT9 EmulateWidescreenViewport(const D3DVIEWPORT9& full, float targetAspect, float monitorAspect);
