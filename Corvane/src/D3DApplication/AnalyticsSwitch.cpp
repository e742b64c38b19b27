/*
 * Reports analytics as disabled only when the machine-wide software key opens for reading in its
 * 64-bit view and holds a DisableAnalytics value of any type or data; if the key is missing,
 * analytics stay enabled.
 */
#include "Engine/D3DApplication/AnalyticsSwitch.h"

#include <windows.h>

bool IsAnalyticsDisabled()
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Brightmoor", 0, KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
        return false;
    const bool present = RegQueryValueExA(key, "DisableAnalytics", nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(key);
    return present;
}
