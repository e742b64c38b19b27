// What the user is told when the settings program cannot write to the registry (a user without
// the rights to the product's key): one error box, the same for the settings, the playlist and the
// autorun value.
#pragma once

#include <windows.h>

// Shows the translated error in a box owned by that window and waits until it is closed.
void ShowRegistryWriteError(HWND owner);
