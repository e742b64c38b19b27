/*
 * Finds the device ID string of the display adapter that drives a given monitor, in two passes.
 * DirectDraw's device enumeration gives the name of the driver attached to that monitor, then the
 * desktop display devices are searched for that name and the match's DeviceID is converted to wide
 * text. ddraw.dll is loaded only for the first pass and freed before returning, and either pass
 * failing gives E_FAIL.
 */
#include "Engine/System/VideoMemory.h"

#include <ddraw.h>

#include <cstring>

namespace
{
// Carries the monitor in and the matching driver name out through the enumeration's context
// pointer.
struct DriverSearch
{
    HMONITOR monitor = nullptr;
    char driverName[kAdapterIdLength] = {};
    bool found = false;
};

// Keeps going through every device, so the last one on the monitor wins.
BOOL CALLBACK MatchMonitor(GUID*, LPSTR, LPSTR driverName, LPVOID context, HMONITOR monitor)
{
    DriverSearch& search = *static_cast<DriverSearch*>(context);
    if (monitor == search.monitor)
    {
        search.found = true;
        // The name is copied into the search's own buffer, cut to kAdapterIdLength - 1 characters
        // and terminated, so it stays usable after the library is freed; a null name is stored as
        // empty.
        strncpy(search.driverName, driverName != nullptr ? driverName : "", kAdapterIdLength - 1);
        search.driverName[kAdapterIdLength - 1] = '\0';
    }
    return TRUE;
}

bool FindDirectDrawDriver(HMODULE ddraw, DriverSearch& search)
{
    const auto enumerate = reinterpret_cast<LPDIRECTDRAWENUMERATEEXA>(
        reinterpret_cast<void*>(GetProcAddress(ddraw, "DirectDrawEnumerateExA")));
    if (enumerate == nullptr)
        return false;
    // The attached-secondary flag makes the enumeration include devices besides the primary one.
    enumerate(MatchMonitor, &search, DDENUM_ATTACHEDSECONDARYDEVICES);
    return search.found;
}

std::vector<DISPLAY_DEVICEA> ListDisplayDevices()
{
    std::vector<DISPLAY_DEVICEA> devices;
    for (DWORD index = 0;; ++index)
    {
        DISPLAY_DEVICEA device = {};
        // cb must hold the structure size before each call; the loop ends at the first index the
        // system rejects.
        device.cb = sizeof(device);
        if (!EnumDisplayDevicesA(nullptr, index, &device, 0))
            return devices;
        devices.push_back(device);
    }
}
}  // namespace

bool FindDisplayDeviceId(const std::vector<DISPLAY_DEVICEA>& devices, const char* driverName,
                         wchar_t (&adapterId)[kAdapterIdLength])
{
    for (const DISPLAY_DEVICEA& device : devices)
    {
        // Mirroring drivers and devices not attached to the desktop are skipped, and names are
        // compared without regard to case.
        if ((device.StateFlags & DISPLAY_DEVICE_MIRRORING_DRIVER) != 0 ||
            (device.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) == 0 ||
            _stricmp(device.DeviceName, driverName) != 0)
            continue;
        // With a source length of -1 the terminator is converted too; if the ID does not fit, the
        // conversion returns 0 and the ID is left empty, yet the device still counts as found.
        const int length = MultiByteToWideChar(CP_ACP, 0, device.DeviceID, -1, adapterId, kAdapterIdLength);
        if (length == 0)
            adapterId[0] = L'\0';
        adapterId[kAdapterIdLength - 1] = L'\0';
        return true;
    }
    return false;
}

HRESULT GetAdapterDeviceId(HMONITOR monitor, wchar_t (&adapterId)[kAdapterIdLength])
{
    const HMODULE ddraw = LoadLibraryA("ddraw.dll");
    if (ddraw == nullptr)
        return E_FAIL;
    DriverSearch search;
    search.monitor = monitor;
    const bool found = FindDirectDrawDriver(ddraw, search) && FindDisplayDeviceId(ListDisplayDevices(), search.driverName, adapterId);
    FreeLibrary(ddraw);
    return found ? S_OK : E_FAIL;
}
