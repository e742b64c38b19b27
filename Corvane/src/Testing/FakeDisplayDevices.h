// A desktop for tests, described by a table of display devices named \\.\DISPLAY1 and on: the
// adapter's description is "Adapter <n>", its monitor's "Monitor of <device name>".
//   CFakeDesktop desktop({{kPrimary, {0, 0}, 1920, 1080, 60}});
//   app.Windows().SetDisplayDevices(desktop);
#pragma once

#include "Engine/D3DApplication/MonitorWindows.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

// One row of the desktop table: flags become the adapter's StateFlags, while position, size and
// refresh rate come back from ReadDisplaySettings.
struct FakeDisplay
{
    DWORD flags;
    POINT position;
    DWORD width, height, refreshRate;
};

inline constexpr DWORD kAttached = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP;
// The primary display is also attached; kAttached alone marks a secondary desktop display.
inline constexpr DWORD kPrimary = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | DISPLAY_DEVICE_PRIMARY_DEVICE;

class CFakeDesktop : public IDisplayDevices
{
public:
    explicit CFakeDesktop(std::vector<FakeDisplay> displays) : m_Displays(std::move(displays)) {}

    bool EnumDisplayDevice(const char* deviceName, DWORD index, DISPLAY_DEVICEA* device) override
    {
        // With a device name the call enumerates that adapter's monitors: there is exactly one, at
        // index 0, and DeviceName is left unwritten.
        if (deviceName)
        {
            snprintf(device->DeviceString, sizeof(device->DeviceString), "Monitor of %s", deviceName);
            return index == 0;
        }
        // Adapter n in the table is named \\.\DISPLAY<n+1>, so index 0 gives \\.\DISPLAY1 and
        // "Adapter 1".
        if (index >= m_Displays.size())
            return false;
        snprintf(device->DeviceName, sizeof(device->DeviceName), "\\\\.\\DISPLAY%u", static_cast<unsigned>(index + 1));
        snprintf(device->DeviceString, sizeof(device->DeviceString), "Adapter %u", static_cast<unsigned>(index + 1));
        device->StateFlags = m_Displays[index].flags;
        return true;
    }
    bool ReadDisplaySettings(const char* deviceName, DEVMODEA* settings) override
    {
        // Skips the 11 characters of \\.\DISPLAY and parses the rest, so \\.\DISPLAY2 reads row 1;
        // the name must be one EnumDisplayDevice handed out.
        const FakeDisplay& display = m_Displays[atoi(deviceName + 11) - 1];
        settings->dmPosition = {display.position.x, display.position.y};
        settings->dmPelsWidth = display.width;
        settings->dmPelsHeight = display.height;
        settings->dmDisplayFrequency = display.refreshRate;
        return true;
    }
    HMONITOR FindMonitor(const RECT& rect) override
    {
        // The handle is worked out from the rectangle's top-left corner alone, so equal corners
        // give the same handle; left 1920, top 0 gives 0x1000 + 1920.
        return reinterpret_cast<HMONITOR>(static_cast<intptr_t>(0x1000 + rect.left + 7 * rect.top));
    }

private:
    std::vector<FakeDisplay> m_Displays;
};

