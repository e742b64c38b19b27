// The screensaver switches that Windows starts the settings program with: after the program name,
// the first "/" or "-" and the letter after it choose the mode; c, p and a may be followed by a
// window number.
#pragma once

#include <cstdint>

enum ScreensaverMode : int32_t
{
    ModeSettings = 0,
    ModePreview = 1,
    ModeRun = 2,
    ModeNone = 3,
    ModeChangePassword = 4,
};

struct ScreensaverCommand
{
    ScreensaverMode mode = ModeSettings;
    // A window handle value; 0 when none is given.
    uint32_t window = 0;
};

// The whole command line as GetCommandLineA gives it, program name included. Never fails.
ScreensaverCommand ParseScreensaverCommandLine(const char* commandLine);
