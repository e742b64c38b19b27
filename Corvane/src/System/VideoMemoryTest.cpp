/*
 * Tests the video-memory lookups: the matching helpers are fed made-up data, and the live WMI and
 * DxDiag paths are run against this machine. Device and Controller build single DISPLAY_DEVICEA
 * and VideoControllerInfo records, so each table reads as one row per device. The tests fix how
 * FindDisplayDeviceId picks a device, how FindControllerMemory matches and limits its search, how
 * ParseDxDiagMemoryText converts megabytes, and that a failed lookup leaves zero in its output.
 */
#include "Engine/System/VideoMemory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// The device's fields are fixed arrays and strcpy does not check lengths, so names and ids passed
// here must fit them.
DISPLAY_DEVICEA Device(const char* name, const char* id, DWORD state)
{
    DISPLAY_DEVICEA device = {};
    device.cb = sizeof(device);
    strcpy(device.DeviceName, name);
    strcpy(device.DeviceID, id);
    device.StateFlags = state;
    return device;
}

// The PNP id is always marked present; hasMemory = false builds a controller that reports no
// memory.
VideoControllerInfo Controller(const wchar_t* pnpDeviceId, uint32_t memory, bool hasMemory = true)
{
    VideoControllerInfo controller;
    controller.hasPnpDeviceId = true;
    controller.pnpDeviceId = pnpDeviceId;
    controller.hasAdapterRam = hasMemory;
    controller.adapterRam = memory;
    return controller;
}

constexpr DWORD kDesktop = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP;
}  // namespace

// DISPLAY2 appears four times. The mirroring entry and the one with state 0 are passed over, so
// the first desktop-attached entry (BBBB) wins over CCCC. Lower-case "display2" still finds it,
// which shows the name comparison ignores case. DISPLAY3 is absent, so the buffer is left as it
// was.
TEST(FindDisplayDeviceId, SkipsMirrorsAndDetachedDevices)
{
    const std::vector<DISPLAY_DEVICEA> devices = {
        Device("\\\\.\\DISPLAY1", "PCI\\VEN_1002&DEV_AAAA", kDesktop),
        Device("\\\\.\\DISPLAY2", "MIRROR", kDesktop | DISPLAY_DEVICE_MIRRORING_DRIVER),
        Device("\\\\.\\DISPLAY2", "DETACHED", 0),
        Device("\\\\.\\DISPLAY2", "PCI\\VEN_10DE&DEV_BBBB", kDesktop),
        Device("\\\\.\\DISPLAY2", "PCI\\VEN_8086&DEV_CCCC", kDesktop),
    };
    const struct
    {
        const char* driverName;
        bool found;
        const wchar_t* id;
    } cases[] = {
        {"\\\\.\\DISPLAY1", true, L"PCI\\VEN_1002&DEV_AAAA"},
        {"\\\\.\\display2", true, L"PCI\\VEN_10DE&DEV_BBBB"},
        {"\\\\.\\DISPLAY3", false, L"unchanged"},
    };
    for (const auto& c : cases)
    {
        // The buffer is preset so the test can show that a miss leaves it untouched.
        wchar_t id[kAdapterIdLength] = L"unchanged";
        EXPECT_EQ(c.found, FindDisplayDeviceId(devices, c.driverName, id)) << c.driverName;
        EXPECT_STREQ(c.id, id) << c.driverName;
    }
}

// The first BBBB controller reports no memory, so it is skipped and the third one supplies 1024
// MB. The lower-case id finds nothing because the id match is case-sensitive. A miss leaves the
// preset 7 in memory.
TEST(FindControllerMemory, EachAdapterGetsItsOwnMemory)
{
    const std::vector<VideoControllerInfo> controllers = {
        Controller(L"PCI\\VEN_10DE&DEV_BBBB&SUBSYS_1\\4&1", 0, false),
        Controller(L"PCI\\VEN_1002&DEV_AAAA&SUBSYS_0\\4&2", 256u << 20),
        Controller(L"PCI\\VEN_10DE&DEV_BBBB&SUBSYS_0\\4&3", 1024u << 20),
    };
    const struct
    {
        const wchar_t* adapterId;
        bool found;
        uint32_t memory;
    } cases[] = {
        {L"PCI\\VEN_1002&DEV_AAAA", true, 256u << 20},
        {L"PCI\\VEN_10DE&DEV_BBBB", true, 1024u << 20},
        {L"pci\\ven_1002&dev_aaaa", false, 7},
        {L"PCI\\VEN_0000&DEV_0000", false, 7},
    };
    for (const auto& c : cases)
    {
        uint32_t memory = 7;
        EXPECT_EQ(c.found, FindControllerMemory(controllers, c.adapterId, memory)) << c.adapterId;
        EXPECT_EQ(c.memory, memory) << c.adapterId;
    }
}

TEST(FindControllerMemory, OnlyTheFirstTenControllersAreExamined)
{
    // Ten VEN_1111 entries fill the ten-controller limit, so the eleventh entry, which would
    // match, is never looked at.
    std::vector<VideoControllerInfo> controllers(10, Controller(L"PCI\\VEN_1111", 1));
    controllers.push_back(Controller(L"PCI\\VEN_2222", 2));
    uint32_t memory = 0;
    EXPECT_FALSE(FindControllerMemory(controllers, L"PCI\\VEN_2222", memory));
}

// 4095 MB is the largest figure that still fits: 4095 << 20 = 4293918720.
TEST(ParseDxDiagMemoryText, MegabytesToBytes)
{
    const struct
    {
        const wchar_t* text;
        uint32_t bytes;
    } cases[] = {
        {L"512 MB", 536870912u},
        {L"n/a", 0u},
        {L"", 0u},
        {L"4095 MB", 4095u << 20},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.bytes, ParseDxDiagMemoryText(c.text)) << c.text;
}

TEST(AdapterMemory, UnidentifiedMonitorFailsWithZero)
{
    // No adapter drives this handle, so nothing may be matched for it.
    const HMONITOR noMonitor = reinterpret_cast<HMONITOR>(static_cast<INT_PTR>(0x7ead));
    // The id buffer is preset, but only the E_FAIL result is checked.
    wchar_t id[kAdapterIdLength] = L"unchanged";
    EXPECT_EQ(E_FAIL, GetAdapterDeviceId(noMonitor, id));
    // Memory is preset to 77 so the test can show that each method clears it to 0 when it fails.
    uint32_t memory = 77;
    EXPECT_EQ(E_FAIL, GetAdapterMemoryWmi(noMonitor, &memory));
    EXPECT_EQ(0u, memory);
    memory = 77;
    EXPECT_EQ(E_FAIL, GetAdapterMemoryDxDiag(noMonitor, &memory));
    EXPECT_EQ(0u, memory);
}

TEST(AdapterMemory, PrimaryMonitorHasAnAdapterAndSomeMemory)
{
    // MONITOR_DEFAULTTOPRIMARY returns the primary monitor even when no monitor covers (0, 0).
    const HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    wchar_t id[kAdapterIdLength] = {};
    ASSERT_EQ(S_OK, GetAdapterDeviceId(primary, id));
    EXPECT_NE(L'\0', id[0]);

    uint32_t wmiMemory = 77;
    const HRESULT wmi = GetAdapterMemoryWmi(primary, &wmiMemory);
    // WMI may fail on some machines; in that case the test only requires E_FAIL with 0 left in the
    // output.
    EXPECT_TRUE(wmi == S_OK || (wmi == E_FAIL && wmiMemory == 0)) << std::hex << wmi;
    // Given 0, ChooseVideoMemory must still produce a non-zero figure, and a non-zero figure such
    // as 123 must come back unchanged.
    EXPECT_GT(ChooseVideoMemory(wmiMemory), 0u) << "DirectDraw answers when WMI does not";
    EXPECT_EQ(123u, ChooseVideoMemory(123u));
}
