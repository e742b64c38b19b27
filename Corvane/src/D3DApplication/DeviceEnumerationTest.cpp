/*
 * Tests adapter enumeration against the fake Direct3D: which modes survive, how they are merged
 * and sorted, and which vertex processing and depth format each gets. Tests also cover when an
 * adapter is left out entirely and how display modes are looked up afterwards. SetUp only attaches
 * the fixture's fake, so each test adds its adapters and modes before calling EnumerateDevices.
 * Table-driven tests build a fresh fake and application per case so that adapters and wishes do
 * not carry over.
 */
#include "FakeDirect3D.h"
#include "TestApplication.h"

#include <gtest/gtest.h>

namespace
{
class DeviceEnumerationTest : public ::testing::Test
{
protected:
    void SetUp() override { m_App.Devices().AttachDirect3D(&m_D3D); }

    CFakeAdapter& AddUsualAdapter()
    {
        // The single 1024x768 X8R8G8B8 mode passes the 640x480 minimum.
        CFakeAdapter& adapter = m_D3D.AddAdapter("Usual adapter", "\\\\.\\DISPLAY1");
        adapter.AddMode(1024, 768, D3DFMT_X8R8G8B8);
        return adapter;
    }
    // Valid only after a successful enumeration, which guarantees devices[0] of a recorded
    // adapter.
    const DeviceRecord& FirstDevice(uint32_t adapter = 0) { return m_App.Devices().Adapters().Get(adapter).devices[0]; }

    CFakeDirect3D m_D3D;
    CTestApplication m_App;
};
}  // namespace

TEST_F(DeviceEnumerationTest, AdapterWithOnlySmallModesIsNotCounted)
{
    CFakeAdapter& small = m_D3D.AddAdapter("Small", "\\\\.\\DISPLAY1");
    // 640x400 fails on height and 320x240 on both sides, so this adapter keeps no mode.
    small.AddMode(640, 400, D3DFMT_X8R8G8B8);
    small.AddMode(320, 240, D3DFMT_R5G6B5);
    EXPECT_EQ(m_App.EnumerateDevices(), APP_E_NO_COMPATIBLE_DEVICES);
    EXPECT_EQ(m_App.Devices().Adapters().GetCount(), 0u);

    CFakeAdapter& usable = m_D3D.AddAdapter("Usable", "\\\\.\\DISPLAY2");
    // Enumerating again resets the list; the usable adapter is ordinal 1 but takes slot 0, as its
    // description shows.
    usable.AddMode(640, 480, D3DFMT_X8R8G8B8);
    EXPECT_EQ(m_App.EnumerateDevices(), S_OK);
    ASSERT_EQ(m_App.Devices().Adapters().GetCount(), 1u);
    EXPECT_STREQ(m_App.Devices().Adapters().Get(0).d3dAdapterIdentifier.Description, "Usable");
}

TEST_F(DeviceEnumerationTest, ModesAreMergedOverRefreshRatesAndSortedBySizeThenFormat)
{
    CFakeAdapter& adapter = m_D3D.AddAdapter("Adapter", "\\\\.\\DISPLAY1");
    adapter.AddMode(1024, 768, D3DFMT_X8R8G8B8, 60);
    // Two refresh rates of the same size and format merge into one mode, so five added modes
    // become four.
    adapter.AddMode(1024, 768, D3DFMT_X8R8G8B8, 75);
    adapter.AddMode(800, 600, D3DFMT_X8R8G8B8);
    adapter.AddMode(1024, 768, D3DFMT_R5G6B5);
    adapter.AddMode(640, 480, D3DFMT_R5G6B5);
    ASSERT_EQ(m_App.EnumerateDevices(), S_OK);

    struct Expected
    {
        uint32_t width, height;
        D3DFORMAT format;
    };
    // Sorted by width, then height; within 1024x768, R5G6B5 precedes X8R8G8B8 as ModeOrder's
    // format rule puts it.
    const Expected expected[] = {
        {640, 480, D3DFMT_R5G6B5}, {800, 600, D3DFMT_X8R8G8B8}, {1024, 768, D3DFMT_R5G6B5}, {1024, 768, D3DFMT_X8R8G8B8}};
    const DeviceRecord& device = FirstDevice();
    ASSERT_EQ(device.dwNumModes, 4u);
    for (uint32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(device.modes[i].Width, expected[i].width) << i;
        EXPECT_EQ(device.modes[i].Height, expected[i].height) << i;
        EXPECT_EQ(device.modes[i].Format, expected[i].format) << i;
    }
    EXPECT_EQ(device.dwCurrentMode, 3u) << "the desktop mode is the current one";
    EXPECT_TRUE(device.bWindowed);
    EXPECT_TRUE(m_App.Devices().IsWindowed());
}

TEST_F(DeviceEnumerationTest, VertexProcessingFollowsTransformAndShaderCapabilities)
{
    struct Case
    {
        DWORD devCaps;
        DWORD vertexShaderVersion;
        bool needsShaders;
        DWORD expected;
    };
    // Hardware processing needs transform and lighting and, when shaders are required, a nonzero
    // vertex shader major version. So 0.0 shaders fall back to software unless shaders are not
    // required, and no transform and lighting means software even with 3.0 shaders.
    const Case cases[] = {
        {D3DDEVCAPS_HWTRANSFORMANDLIGHT, D3DVS_VERSION(2, 0), true, D3DCREATE_HARDWARE_VERTEXPROCESSING},
        {D3DDEVCAPS_HWTRANSFORMANDLIGHT, D3DVS_VERSION(0, 0), true, D3DCREATE_SOFTWARE_VERTEXPROCESSING},
        {D3DDEVCAPS_HWTRANSFORMANDLIGHT, D3DVS_VERSION(0, 0), false, D3DCREATE_HARDWARE_VERTEXPROCESSING},
        {0, D3DVS_VERSION(3, 0), true, D3DCREATE_SOFTWARE_VERTEXPROCESSING},
    };
    for (const Case& c : cases)
    {
        CFakeDirect3D d3d;
        CFakeAdapter& adapter = d3d.AddAdapter("Adapter", "\\\\.\\DISPLAY1");
        adapter.AddMode(1024, 768, D3DFMT_X8R8G8B8);
        adapter.Caps.DevCaps = c.devCaps;
        adapter.Caps.VertexShaderVersion = c.vertexShaderVersion;
        CTestApplication app;
        app.Devices().AttachDirect3D(&d3d);
        app.Devices().Wishes().bHwVpNeedsVertexShaders = c.needsShaders;
        ASSERT_EQ(app.EnumerateDevices(), S_OK);
        EXPECT_EQ(app.Devices().Adapters().Get(0).devices[0].modes[0].dwBehavior, c.expected)
            << "caps " << c.devCaps << " vs " << c.vertexShaderVersion << " needs " << c.needsShaders;
    }
}

TEST_F(DeviceEnumerationTest, RejectedHardwareProcessingFallsBackToSoftware)
{
    struct SoftwareOnly : CTestApplication
    {
        HRESULT AcceptDevice(D3DCAPS9*, DWORD behavior, D3DFORMAT) override
        {
            // Refusing only hardware processing makes enumeration retry the same format with
            // software processing.
            return behavior == D3DCREATE_HARDWARE_VERTEXPROCESSING ? E_FAIL : S_OK;
        }
    } app;
    AddUsualAdapter();
    app.Devices().AttachDirect3D(&m_D3D);
    ASSERT_EQ(app.EnumerateDevices(), S_OK);
    EXPECT_EQ(app.Devices().Adapters().Get(0).devices[0].modes[0].dwBehavior,
              static_cast<DWORD>(D3DCREATE_SOFTWARE_VERTEXPROCESSING));
}

TEST_F(DeviceEnumerationTest, DepthFormatIsTheFirstSupportedCandidateForTheWishes)
{
    struct Case
    {
        std::set<D3DFORMAT> supported;
        uint32_t minStencil;
        D3DFORMAT expected;
    };
    // The candidate table is tried in order: D32 wins when present, then D24X8, then D16. A
    // minimum stencil of 1 rules out the stencil-less D32 and D24X8, which leaves D24S8.
    const Case cases[] = {
        {{D3DFMT_D32, D3DFMT_D24X8, D3DFMT_D16}, 0, D3DFMT_D32},
        {{D3DFMT_D24X8, D3DFMT_D16}, 0, D3DFMT_D24X8},
        {{D3DFMT_D16}, 0, D3DFMT_D16},
        {{D3DFMT_D24X8, D3DFMT_D24S8}, 1, D3DFMT_D24S8},
        {{D3DFMT_D24X8, D3DFMT_D15S1}, 1, D3DFMT_D15S1},
    };
    for (const Case& c : cases)
    {
        CFakeDirect3D d3d;
        d3d.AddAdapter("Adapter", "\\\\.\\DISPLAY1").AddMode(1024, 768, D3DFMT_X8R8G8B8);
        d3d.Adapter(0).DepthFormats = c.supported;
        CTestApplication app;
        app.Devices().AttachDirect3D(&d3d);
        DeviceWishes& wishes = app.Devices().Wishes();
        wishes.nMinStencilBits = c.minStencil;
        // D15S1 has only 15 depth bits, so the minimum depth is lowered to 15 for that case.
        if (c.expected == D3DFMT_D15S1)
            wishes.nMinDepthBits = 15;
        ASSERT_EQ(app.EnumerateDevices(), S_OK);
        EXPECT_EQ(app.Devices().Adapters().Get(0).devices[0].modes[0].DepthStencilFormat, c.expected);
    }
}

TEST_F(DeviceEnumerationTest, NoDepthFormatOrTooOldPixelShadersLeaveNoDevice)
{
    // D32F_LOCKABLE is not among the candidates, so no depth format is found, no mode survives and
    // no adapter is counted.
    AddUsualAdapter().DepthFormats = {D3DFMT_D32F_LOCKABLE};
    EXPECT_EQ(m_App.EnumerateDevices(), APP_E_NO_COMPATIBLE_DEVICES);

    m_D3D.Adapter(0).DepthFormats.clear();
    // Version 2.0 gives 20, which fails a minimum of 30 and passes a minimum of 20.
    m_D3D.Adapter(0).Caps.PixelShaderVersion = D3DPS_VERSION(2, 0);
    m_App.Devices().Wishes().nMinPixelShaderVersion = 30;
    EXPECT_EQ(m_App.EnumerateDevices(), APP_E_NO_COMPATIBLE_DEVICES);
    m_App.Devices().Wishes().nMinPixelShaderVersion = 20;
    EXPECT_EQ(m_App.EnumerateDevices(), S_OK);
}

TEST_F(DeviceEnumerationTest, FindDisplayModeIgnoresTheRefreshRate)
{
    CFakeAdapter& adapter = AddUsualAdapter();
    adapter.AddMode(800, 600, D3DFMT_X8R8G8B8);
    adapter.AddMode(1280, 1024, D3DFMT_X8R8G8B8);
    ASSERT_EQ(m_App.EnumerateDevices(), S_OK);
    const CDisplayAdapters& adapters = m_App.Devices().Adapters();
    // After sorting, the modes are 800x600, 1024x768 and 1280x1024. The lookup finds index 1
    // despite the 85 Hz rate, an absent format yields 0, and the largest mode is index 2.
    EXPECT_EQ(adapters.FindDisplayMode(0, {1024, 768, 85, D3DFMT_X8R8G8B8}), 1u);
    EXPECT_EQ(adapters.FindDisplayMode(0, {1024, 768, 60, D3DFMT_R5G6B5}), 0u) << "not there";
    EXPECT_EQ(adapters.FindLargestDisplayMode(0), 2u);
}
