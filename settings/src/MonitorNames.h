// Friendly monitor names ("DELL U2412M") from the monitors' own identification data, as WMI
// reports it under ROOT\WMI (WmiMonitorID). A monitor is matched by its hardware id, the maker and
// product code that both its display device and the WMI record carry.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// The second backslash-separated element of a device path: "MONITOR\DEL4065\{...}\0001" and
// "DISPLAY\DEL4065\5&2a1b&0&UID4353_0" both give "DEL4065"; empty when there is none.
std::wstring GetMonitorHardwareId(const std::wstring& devicePath);

// One WmiMonitorID object as far as the name needs it.
struct MonitorIdRecord
{
    std::wstring InstanceName;
    bool HasName = false;
    // "UserFriendlyNameLength" and "UserFriendlyName": one character a number.
    uint16_t NameLength = 0;
    std::vector<uint32_t> Name;
};

// The name of the last record that matches the hardware id: the low bytes of its first
// min(length, 64) numbers, up to the first zero; empty when none matches or has a name.
std::string PickMonitorName(const std::vector<MonitorIdRecord>& records, const std::wstring& hardwareId);

// The friendly name of the monitor device (as EnumDisplayDevicesA gives it for a display device);
// empty when WMI has none. COM must be initialised on the thread.
std::string QueryMonitorNames(const DISPLAY_DEVICEA& monitorDevice);
