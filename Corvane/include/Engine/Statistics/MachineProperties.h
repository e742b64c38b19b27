// The user properties that describe the machine, which both programs attach to their statistics:
// operating system version, monitors, country and system language.
#pragma once

#include <vector>

class GoogleAnalytics4;

struct ScreenSize
{
    int Width;
    int Height;
};

// "os_version", "screen_count", "screen_size" (then "screen_size2"... for further monitors),
// "country" and "os_language"; what the system cannot tell is left out.
void SetMachineProperties(GoogleAnalytics4& statistics, const std::vector<ScreenSize>& monitors);
