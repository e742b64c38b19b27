// The adapter lists on fake adapters: each size is listed once, largest first, 16-bit modes only on
// an adapter without 32-bit ones, nothing below 640 x 480; devices that cannot be used and their
// adapters are left out, and monitor i belongs to adapter i.
#include "AdapterChoices.h"

#include "FakeDisplays.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The part of a listed mode that the tests compare; the vertex processing and the depth format are
// checked on their own.
struct Mode
{
    UINT width;
    UINT height;
    D3DFORMAT format;

    bool operator==(const Mode& other) const
    {
        return width == other.width && height == other.height && format == other.format;
    }
};

// Lets gtest print a Mode that does not match as width x height / format number.
std::ostream& operator<<(std::ostream& stream, const Mode& mode)
{
    return stream << mode.width << "x" << mode.height << "/" << mode.format;
}

// Copies one device's listed modes; on these adapters device 0 is HAL and device 1 is REF.
std::vector<Mode> ListedModes(const CAdapterChoices& adapters, UINT adapter, UINT device = 0)
{
    std::vector<Mode> modes;
    const DeviceChoice& record = adapters.GetAdapter(adapter).Devices[device];
    for (UINT i = 0; i < record.ModeCount; ++i)
        modes.push_back({record.Modes[i].Width, record.Modes[i].Height, record.Modes[i].Format});
    return modes;
}

constexpr D3DFORMAT k32 = D3DFMT_X8R8G8B8;
constexpr D3DFORMAT k16 = D3DFMT_R5G6B5;
}  // namespace

TEST(AdapterChoices, ModesListedOncePerSizeLargestFirst)
{
    const struct
    {
        const char* name;
        std::vector<D3DDISPLAYMODE> offered;
        std::vector<Mode> listed;
    } cases[] = {
        {"refresh rates count once",
         {{1920, 1080, 60, k32}, {1920, 1080, 50, k32}, {1280, 1024, 75, k32}},
         {{1920, 1080, k32}, {1280, 1024, k32}}},
        {"16-bit modes only without 32-bit ones",
         {{1024, 768, 60, k16}, {800, 600, 60, k32}, {1280, 1024, 60, k16}},
         {{800, 600, k32}}},
        {"an adapter with only 16-bit modes lists those",
         {{1024, 768, 60, k16}, {1280, 1024, 60, k16}},
         {{1280, 1024, k16}, {1024, 768, k16}}},
        {"640 x 400 and 320 x 240 never, 640 x 480 does",
         {{640, 400, 60, k32}, {320, 240, 60, k32}, {640, 480, 60, k32}, {800, 480, 60, k32}},
         {{800, 480, k32}, {640, 480, k32}}},
        {"32-bit modes that are all too small leave the 16-bit ones",
         {{320, 240, 60, k32}, {800, 600, 60, k16}},
         {{800, 600, k16}}},
        {"wider first, then taller",
         {{1024, 768, 60, k32}, {1280, 720, 60, k32}, {1280, 1024, 60, k32}, {1024, 600, 60, k32}},
         {{1280, 1024, k32}, {1280, 720, k32}, {1024, 768, k32}, {1024, 600, k32}}},
    };
    // In the second case a usable 32-bit 800 x 600 exists, so the 16-bit sizes are never asked
    // for. In the fifth the only 32-bit mode is below 640 x 480, so the 16-bit ones are gathered.
    // HAL and REF get the same gathered list, so both show the same modes.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CFakeDisplays displays;
        // The assigned list replaces the adapter's modes, so only the case's offers are
        // enumerated.
        displays.AddAdapter("Board", "Screen", 1280, 1024).Modes = c.offered;
        CAdapterChoices adapters;
        ASSERT_EQ(S_OK, adapters.Enumerate(displays.Direct3D(), displays.GetDescriber()));
        ASSERT_EQ(2u, adapters.GetAdapter(0).DeviceCount) << "HAL and REF";
        EXPECT_STREQ("HAL", adapters.GetAdapter(0).Devices[0].Name);
        EXPECT_STREQ("REF", adapters.GetAdapter(0).Devices[1].Name);
        EXPECT_EQ(c.listed, ListedModes(adapters, 0, 0));
        EXPECT_EQ(c.listed, ListedModes(adapters, 0, 1));
    }
}

TEST(AdapterChoices, AtMostAHundredDistinctModes)
{
    CFakeDisplays displays;
    CFakeAdapter& adapter = displays.AddAdapter("Board", "Screen", 1280, 1024);
    // Widths 640 to 759 are offered in rising order; gathering keeps 640 to 739, and sorting puts
    // 739 first.
    for (UINT i = 0; i < 120; ++i)
        adapter.AddMode(640 + i, 480, k32);
    CAdapterChoices adapters;
    ASSERT_EQ(S_OK, adapters.Enumerate(displays.Direct3D(), displays.GetDescriber()));
    ASSERT_EQ(100u, adapters.GetAdapter(0).Devices[0].ModeCount);
    EXPECT_EQ(Mode({739, 480, k32}), ListedModes(adapters, 0).front()) << "the first hundred offered, sorted";
}

TEST(AdapterChoices, VertexProcessingAndDepthFormatOfEachMode)
{
    CFakeDisplays displays;
    CFakeAdapter& hardware = displays.AddAdapter("Hardware", "A", 1280, 1024);
    hardware.AddMode(1024, 768, k32);
    // Neither D32 nor D24X8 is offered, so D24S8 is the first match in the candidate order.
    hardware.DepthFormats = {D3DFMT_D24S8, D3DFMT_D16};
    CFakeAdapter& software = displays.AddAdapter("Software", "B", 1280, 1024);
    software.AddMode(1024, 768, k32);
    // Without the transform-and-lighting bit the device falls back to software vertex processing;
    // the expected D32 is the first candidate in FindDepthStencilFormat's order.
    software.Caps.DevCaps = 0;

    CAdapterChoices adapters;
    ASSERT_EQ(S_OK, adapters.Enumerate(displays.Direct3D(), displays.GetDescriber()));
    const ModeChoice& first = adapters.GetAdapter(0).Devices[0].Modes[0];
    EXPECT_EQ(static_cast<DWORD>(D3DCREATE_HARDWARE_VERTEXPROCESSING), first.Behavior);
    EXPECT_EQ(D3DFMT_D24S8, first.DepthStencilFormat);
    const ModeChoice& second = adapters.GetAdapter(1).Devices[0].Modes[0];
    EXPECT_EQ(static_cast<DWORD>(D3DCREATE_SOFTWARE_VERTEXPROCESSING), second.Behavior);
    EXPECT_EQ(D3DFMT_D32, second.DepthStencilFormat);
}

TEST(AdapterChoices, UnusableAdaptersAreLeftOutWithTheirMonitors)
{
    CFakeDisplays displays;
    displays.AddAdapter("First board", "Left", 1280, 1024).AddMode(1280, 1024, k32);
    CFakeAdapter& noDepth = displays.AddAdapter("No depth buffer", "Middle", 1024, 768);
    noDepth.AddMode(1024, 768, k32);
    // D15S1 is not among the candidates, so no depth format is found and the adapter drops out.
    noDepth.DepthFormats = {D3DFMT_D15S1};
    CFakeAdapter& refused = displays.AddAdapter("Refused format", "Middle 2", 1024, 768);
    refused.AddMode(1024, 768, k32);
    // CheckDeviceType refuses the only format the modes come in, so no mode is usable.
    refused.RefusedFormats = {k32};
    // With no modes nothing is gathered, so neither device fills and the adapter is left out.
    displays.AddAdapter("No modes", "Middle 3", 1024, 768);
    displays.AddAdapter("Second board", "Right", 1920, 1080).AddMode(1920, 1080, k32);

    CAdapterChoices adapters;
    ASSERT_EQ(S_OK, adapters.Enumerate(displays.Direct3D(), displays.GetDescriber()));
    ASSERT_EQ(2u, adapters.GetAdapterCount());
    ASSERT_EQ(2u, adapters.GetMonitorCount());
    EXPECT_STREQ("First board", adapters.GetAdapter(0).Identifier.Description);
    EXPECT_STREQ("Second board", adapters.GetAdapter(1).Identifier.Description);
    // The second kept monitor comes from the fifth adapter offered, so monitor indexes follow the
    // kept adapters, not the system's numbering.
    EXPECT_STREQ("Second board", adapters.GetMonitor(1).AdapterDescription);
    EXPECT_STREQ("Right", adapters.GetMonitor(1).Name);
    EXPECT_EQ(1920, adapters.GetMonitor(1).Rect.right - adapters.GetMonitor(1).Rect.left);
    EXPECT_EQ(1920u, adapters.GetAdapter(1).DesktopMode.Width);
    // No mode has been chosen yet, so the marker is still -1.
    EXPECT_EQ(-1, adapters.GetMonitor(1).SelectedMode);
}

TEST(AdapterChoices, NoUsableAdapterFails)
{
    CFakeDisplays displays;
    displays.AddAdapter("No modes", "Screen", 1024, 768);
    CAdapterChoices adapters;
    EXPECT_EQ(E_FAIL, adapters.Enumerate(displays.Direct3D(), displays.GetDescriber()));
    // A failed enumeration lists no monitors either, since AddMonitor runs only for kept adapters.
    EXPECT_EQ(0u, adapters.GetMonitorCount());
}

TEST(AdapterChoices, NineMonitorsAtMost)
{
    CFakeDisplays displays;
    // Eleven usable adapters, but nine monitors fill the list, so the tenth ends the loop and the
    // adapter count stays nine instead of ten.
    for (int i = 0; i < 11; ++i)
        displays.AddAdapter("Board " + std::to_string(i), "Screen " + std::to_string(i), 800, 600).AddMode(800, 600, k32);
    CAdapterChoices adapters;
    ASSERT_EQ(S_OK, adapters.Enumerate(displays.Direct3D(), displays.GetDescriber()));
    EXPECT_EQ(9u, adapters.GetAdapterCount());
    EXPECT_EQ(9u, adapters.GetMonitorCount());
    EXPECT_STREQ("Screen 8", adapters.GetMonitor(8).Name);
}

TEST(AdapterChoices, ModeFoundInTheListThatTheDialogShows)
{
    CFakeDisplays displays;
    CFakeAdapter& first = displays.AddAdapter("Board", "Left", 1280, 1024);
    for (const Mode& mode : {Mode{1280, 1024, k32}, Mode{1024, 768, k32}, Mode{800, 600, k32}})
        first.AddMode(mode.width, mode.height, mode.format);
    displays.AddAdapter("Board", "Right", 640, 480).AddMode(640, 480, k32);
    CAdapterChoices adapters;
    ASSERT_EQ(S_OK, adapters.Enumerate(displays.Direct3D(), displays.GetDescriber()));

    // A found mode gives its index in the largest-first list (800 x 600 is third, so 2). A 16-bit
    // size, a size that is missing, the adapter index 2 beyond the two listed, and a mode that
    // only the other adapter has all give 0, the same as the first mode.
    const struct
    {
        UINT adapter;
        Mode mode;
        int index;
    } cases[] = {
        {0, {1280, 1024, k32}, 0}, {0, {800, 600, k32}, 2},  {0, {1024, 768, k32}, 1},
        {0, {1024, 768, k16}, 0},  {0, {640, 480, k32}, 0},  {1, {640, 480, k32}, 0},
        {2, {640, 480, k32}, 0},   {1, {800, 600, k32}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.index, adapters.FindDisplayMode(c.adapter, c.mode.width, c.mode.height, c.mode.format))
            << c.adapter << " " << c.mode;
}

// Positive when a sorts after b; the last row shows that a refresh rate of 60 against 85 makes no
// difference.
TEST(AdapterChoices, ModeOrder)
{
    const struct
    {
        D3DDISPLAYMODE a;
        D3DDISPLAYMODE b;
        int order;
    } cases[] = {
        {{800, 600, 60, k32}, {1024, 768, 60, k32}, 1},  {{1024, 768, 60, k32}, {800, 600, 60, k32}, -1},
        {{1024, 600, 60, k32}, {1024, 768, 60, k32}, 1}, {{1024, 768, 60, k16}, {1024, 768, 60, k32}, 1},
        {{1024, 768, 60, k32}, {1024, 768, 60, k16}, -1}, {{1024, 768, 60, k32}, {1024, 768, 85, k32}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.order, CompareDisplayModes(c.a, c.b)) << c.a.Width << "x" << c.a.Height << "/" << c.a.Format;
}
