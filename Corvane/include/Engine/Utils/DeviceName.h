// The names Windows keeps for devices ("CON", "NUL", "COM1", "AUX.ogg"): in any folder and with
// any extension they open a device, never a file, so no file of the program may bear one.
#pragma once

#include <string>

// True when the last part of the path (after its last "\", "/" or ":") names a device: the part
// before its first ".", less blanks at its end, is one of the reserved names in any case.
bool IsDeviceName(const std::string& path);
