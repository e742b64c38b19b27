// The geometry of the copy of the main picture to the other monitors.
#pragma once

#include <windows.h>

// The middle part of a source picture that has the target's aspect ratio.
RECT CenteredSourceRect(UINT sourceWidth, UINT sourceHeight, UINT targetWidth, UINT targetHeight);
