/*
 * Exercises the application's device creation against a fake Direct3D that records each
 * CreateDevice call and returns results queued by the test, so a test can force failures and then
 * inspect the parameters of every attempt and the captured log. The fixture builds one adapter
 * with a 640x480 R5G6B5 mode and a 1024x768 X8R8G8B8 mode, plus a 400 x 300 popup as the main
 * window. EnumerateAndCreate runs enumeration, the caps hand-over and creation in the order
 * creation needs. The tests follow the fallback chain: full screen, then windowed, then 640x480x16
 * with a copying swap chain. For multi-head setups the chain is a group device, then additional
 * swap chains, then a single monitor.
 */
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Input/MouseDevice.h"
#include "FakeDirect3D.h"
#include "FakeMouseDevice.h"
#include "LogCapture.h"
#include "TestApplication.h"

#include <gtest/gtest.h>

namespace
{
// Shorthand for the vertex processing flag the HAL device gets here; most attempts add
// D3DCREATE_FPU_PRESERVE to it, but the last fallback does not.
constexpr DWORD kHardware = D3DCREATE_HARDWARE_VERTEXPROCESSING;

class DeviceCreationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CFakeAdapter& adapter = m_D3D.AddAdapter("Test Adapter", "\\\\.\\DISPLAY1");
        // Enumeration sorts modes by size, so this 640x480 mode becomes mode 0, which is the mode
        // the last fallback selects.
        adapter.AddMode(640, 480, D3DFMT_R5G6B5);
        adapter.AddMode(1024, 768, D3DFMT_X8R8G8B8);
        // The fake must be attached before EnumerateDevices, which queries it for adapters, modes
        // and caps.
        m_App.Devices().AttachDirect3D(&m_D3D);
        // A main window with a client area of 400 x 300.
        m_hWindow = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
        m_App.Windows().SetMainWindow(m_hWindow);
        // The swap-chain fallback test expects a windowed back buffer 400 wide, which is this
        // window's client width.
        m_App.Windows().ReadBackMainWindow();
    }
    void TearDown() override
    {
        DestroyWindow(m_hWindow);
        // The device manager is a process-wide instance, so a device left in it would carry over
        // into the next test.
        CDeviceManager::GetInstance()->SetDevice(nullptr);
    }

    HRESULT EnumerateAndCreate() { return EnumerateAndCreate(m_App, m_bWindowed); }
    // Returns an enumeration failure unchanged and creates nothing. On success at least one
    // adapter was recorded, so Get(0).devices[0] exists, and its caps are handed over before
    // CreateDevices. The static form serves tests that build their own fake and application.
    static HRESULT EnumerateAndCreate(CTestApplication& app, bool windowed)
    {
        const HRESULT enumeration = app.EnumerateDevices();
        if (FAILED(enumeration))
            return enumeration;
        CDeviceSetup& devices = app.Devices();
        devices.SetDeviceCaps(devices.Adapters().Get(0).devices[0].d3dCaps);
        devices.SetWindowed(windowed);
        return app.CreateDevices();
    }

    // False makes the first creation attempt full screen.
    bool m_bWindowed = false;
    HWND m_hWindow = nullptr;
    CFakeDirect3D m_D3D;
    // Declared after m_D3D, so m_App, which is given the fake's address, is destroyed first.
    CTestApplication m_App;
};
}  // namespace

TEST_F(DeviceCreationTest, FullScreenDeviceIsHandedToTheManagerAndDescribed)
{
    CLogCapture log;
    ASSERT_EQ(EnumerateAndCreate(), S_OK);
    ASSERT_EQ(m_D3D.GetCreateDeviceCalls().size(), 1u);
    const CFakeCreateDeviceCall& call = m_D3D.GetCreateDeviceCalls()[0];
    EXPECT_EQ(call.DeviceType, D3DDEVTYPE_HAL);
    // The first attempt asks for hardware vertex processing with the floating-point unit's
    // precision preserved.
    EXPECT_EQ(call.dwBehavior, kHardware | D3DCREATE_FPU_PRESERVE);
    EXPECT_FALSE(call.Params.Windowed);
    EXPECT_EQ(call.Params.BackBufferWidth, 1024u);
    EXPECT_EQ(call.Params.SwapEffect, D3DSWAPEFFECT_DISCARD);
    EXPECT_EQ(call.Params.PresentationInterval, static_cast<UINT>(D3DPRESENT_INTERVAL_ONE));
    // The created device is published through the device manager singleton, which TearDown clears
    // again.
    EXPECT_EQ(CDeviceManager::GetInstance()->GetDevice(), &m_D3D.Device());
    EXPECT_TRUE(m_App.IsRenderingActive());
    EXPECT_FLOAT_EQ(m_App.Devices().GetScreenScaleX(), 1.0f);
    // The log line is "Using device: " followed by DescribeDevice's text for a HAL device with
    // hardware vertex processing.
    EXPECT_TRUE(log.Contains("Using device: HAL (hw vp): Test Adapter\n")) << log.Text();
}

TEST_F(DeviceCreationTest, FailedFullScreenFallsBackToWindowedThenTo640x480x16)
{
    CLogCapture log;
    // The first two CreateDevice calls fail; the third has nothing queued and, as the S_OK result
    // shows, succeeds.
    m_D3D.QueueCreateDeviceResult(D3DERR_NOTAVAILABLE);
    m_D3D.QueueCreateDeviceResult(D3DERR_NOTAVAILABLE);
    ASSERT_EQ(EnumerateAndCreate(), S_OK);

    const auto& calls = m_D3D.GetCreateDeviceCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_FALSE(calls[0].Params.Windowed);
    EXPECT_TRUE(calls[1].Params.Windowed);
    EXPECT_EQ(calls[2].Params.BackBufferWidth, 640u);
    EXPECT_EQ(calls[2].Params.BackBufferHeight, 480u);
    EXPECT_EQ(calls[2].Params.BackBufferFormat, D3DFMT_R5G6B5);
    // Besides the smaller mode, the 640x480x16 attempt switches to a copying swap chain.
    EXPECT_EQ(calls[2].Params.SwapEffect, D3DSWAPEFFECT_COPY);
    EXPECT_EQ(calls[2].dwBehavior, kHardware) << "the last attempt leaves the floating-point unit alone";
    // Index 0 because enumeration sorts 640x480 ahead of 1024x768, so the last fallback also moves
    // the current mode.
    EXPECT_EQ(m_App.Devices().Adapters().Get(0).devices[0].dwCurrentMode, 0u) << "the 640x480x16 mode";
    EXPECT_TRUE(log.Contains("ERROR: Failed to create device D3DERR_NOTAVAILABLE\n"));
    EXPECT_TRUE(log.Contains("       Trying to create device in windowed mode\n"));
    EXPECT_TRUE(log.Contains("       Trying to create device in 640x480x16 mode\n"));
}

TEST_F(DeviceCreationTest, LostDeviceStopsTheFallBacks)
{
    CLogCapture log;
    m_D3D.QueueCreateDeviceResult(D3DERR_DEVICELOST);
    // A lost device ends creation at once: its code is returned, and no windowed or 640x480x16
    // attempt follows.
    EXPECT_EQ(EnumerateAndCreate(), D3DERR_DEVICELOST);
    EXPECT_EQ(m_D3D.GetCreateDeviceCalls().size(), 1u);
    EXPECT_TRUE(log.Contains("Can't CreateDevice: D3DERR_DEVICELOST!\n"));
}

TEST_F(DeviceCreationTest, EveryAttemptFailingReturnsTheLastResult)
{
    // One failure for each of the three attempts, so the chain runs out, returns its last code and
    // keeps no device.
    for (int i = 0; i < 3; ++i)
        m_D3D.QueueCreateDeviceResult(D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(EnumerateAndCreate(), D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(m_D3D.GetCreateDeviceCalls().size(), 3u);
    EXPECT_EQ(m_App.Devices().GetDevice(), nullptr);
}

// The quality asked for is capped by what the device offers; a device that offers none is made
// without antialiasing instead of failing every attempt.
TEST_F(DeviceCreationTest, AntialiasingFollowsTheQualityLevelsTheDeviceOffers)
{
    // levels is the count the fake reports, and the expected quality is clamped to levels - 1. For
    // example, asking for 9 with 4 levels gives 3, and zero levels gives NONE with quality 0 plus
    // a log line.
    const struct
    {
        const char* name;
        DWORD levels;
        uint32_t quality;
        D3DMULTISAMPLE_TYPE expectedType;
        DWORD expectedQuality;
    } cases[] = {
        {"a quality the device has", 4, 1, D3DMULTISAMPLE_NONMASKABLE, 1},
        {"a quality above the device's best", 4, 9, D3DMULTISAMPLE_NONMASKABLE, 3},
        {"no levels: drawn without antialiasing", 0, 1, D3DMULTISAMPLE_NONE, 0},
    };
    for (const auto& c : cases)
    {
        CLogCapture log;
        // Each case gets its own fake and application, so recorded calls and wishes do not leak
        // between cases; only the fixture's window is shared.
        CFakeDirect3D d3d;
        d3d.AddAdapter("Test Adapter", "\\\\.\\DISPLAY1").AddMode(1024, 768, D3DFMT_X8R8G8B8);
        d3d.Adapter(0).MultiSampleLevels = c.levels;
        CTestApplication app;
        app.Devices().AttachDirect3D(&d3d);
        app.Windows().SetMainWindow(m_hWindow);
        app.Devices().Wishes().bAntialiasing = true;
        app.Devices().Wishes().nAntialiasingQuality = c.quality;
        ASSERT_EQ(EnumerateAndCreate(app, false), S_OK) << c.name;

        ASSERT_EQ(d3d.GetCreateDeviceCalls().size(), 1u) << c.name;
        const D3DPRESENT_PARAMETERS& params = d3d.GetCreateDeviceCalls()[0].Params;
        EXPECT_EQ(params.MultiSampleType, c.expectedType) << c.name;
        EXPECT_EQ(params.MultiSampleQuality, c.expectedQuality) << c.name;
        EXPECT_EQ(log.Contains("Antialiasing is not supported by the device: it is switched off\n"), c.levels == 0)
            << c.name;
        // TearDown runs once for the whole loop, so the manager is cleared here after each case.
        CDeviceManager::GetInstance()->SetDevice(nullptr);
    }
}

TEST_F(DeviceCreationTest, LastAttemptWithACopyingSwapChainAsksForNoAntialiasing)
{
    // Both queued failures push creation to the third, copying-swap-chain attempt, and that
    // attempt drops the antialiasing the windowed attempt still asked for.
    m_App.Devices().Wishes().bAntialiasing = true;
    m_D3D.QueueCreateDeviceResult(D3DERR_NOTAVAILABLE);
    m_D3D.QueueCreateDeviceResult(D3DERR_NOTAVAILABLE);
    ASSERT_EQ(EnumerateAndCreate(), S_OK);

    const auto& calls = m_D3D.GetCreateDeviceCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].Params.MultiSampleType, D3DMULTISAMPLE_NONMASKABLE) << "the windowed attempt keeps it";
    EXPECT_EQ(calls[2].Params.SwapEffect, D3DSWAPEFFECT_COPY);
    EXPECT_EQ(calls[2].Params.MultiSampleType, D3DMULTISAMPLE_NONE);
    EXPECT_EQ(calls[2].Params.MultiSampleQuality, 0u);
}

TEST_F(DeviceCreationTest, PerfHudAdapterIsUsedWithTheReferenceDevice)
{
    // Added after the fixture's adapter, this one is ordinal 1; creation picks it by its
    // description and uses the reference device type with it.
    m_D3D.AddAdapter("NVIDIA PerfHUD", "\\\\.\\DISPLAY2").AddMode(1024, 768, D3DFMT_X8R8G8B8);
    ASSERT_EQ(EnumerateAndCreate(), S_OK);
    const CFakeCreateDeviceCall& call = m_D3D.GetCreateDeviceCalls()[0];
    EXPECT_EQ(call.uAdapter, 1u);
    EXPECT_EQ(call.DeviceType, D3DDEVTYPE_REF);
}

TEST_F(DeviceCreationTest, FailedGroupDeviceFallsBackToAdditionalSwapChains)
{
    CLogCapture log;
    m_D3D.AddAdapter("Second head", "\\\\.\\DISPLAY2").AddMode(1024, 768, D3DFMT_X8R8G8B8);
    // Two adapters in the first adapter's group, together with multi-monitor mode, make the first
    // attempt a group device.
    m_D3D.Adapter(0).Caps.NumberOfAdaptersInGroup = 2;
    m_App.Windows().SetMultiMonitorMode(true);
    // Only the group attempt fails; the second attempt succeeds.
    m_D3D.QueueCreateDeviceResult(D3DERR_NOTAVAILABLE);
    ASSERT_EQ(EnumerateAndCreate(), S_OK);

    const auto& calls = m_D3D.GetCreateDeviceCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[0].dwBehavior & D3DCREATE_ADAPTERGROUP_DEVICE);
    EXPECT_FALSE(calls[0].Params.EnableAutoDepthStencil) << "the group picture gets its own depth surface";
    EXPECT_EQ(calls[0].Params.PresentationInterval, static_cast<UINT>(D3DPRESENT_INTERVAL_IMMEDIATE));
    EXPECT_FALSE(calls[1].dwBehavior & D3DCREATE_ADAPTERGROUP_DEVICE);
    EXPECT_TRUE(calls[1].Params.Windowed);
    // The fallback is a windowed single device sized to the main window's client area, and the
    // second head gets one additional swap chain.
    EXPECT_EQ(calls[1].Params.BackBufferWidth, 400u) << "the main window's client size";
    EXPECT_EQ(m_D3D.Device().CountCalls("CreateAdditionalSwapChain"), 1u);
    EXPECT_EQ(m_App.Devices().GetSwapChainCount(), 1u);
    EXPECT_TRUE(log.Contains("ERROR: Failed to create multihead device D3DERR_NOTAVAILABLE\n"));
    // The chains are released here, before the fixture's teardown.
    m_App.Devices().ReleaseSwapChains();
}

// A failed chain drops the ones made before it; a later success starts the set again in the first
// slot, so the dropped chains must have been released rather than overwritten.
TEST_F(DeviceCreationTest, FailedSwapChainReleasesTheChainsMadeBeforeIt)
{
    CLogCapture log;
    for (const char* name : {"\\\\.\\DISPLAY2", "\\\\.\\DISPLAY3", "\\\\.\\DISPLAY4"})
        m_D3D.AddAdapter("Other head", name).AddMode(1024, 768, D3DFMT_X8R8G8B8);
    // Four adapters in the group make creation ask for additional swap chains for the other heads.
    m_D3D.Adapter(0).Caps.NumberOfAdaptersInGroup = 4;
    m_App.Windows().SetMultiMonitorMode(true);
    m_D3D.QueueCreateDeviceResult(D3DERR_NOTAVAILABLE);
    CRecordingDevice& device = m_D3D.Device();
    device.QueueResult("CreateAdditionalSwapChain", S_OK);
    device.QueueResult("CreateAdditionalSwapChain", D3DERR_OUTOFVIDEOMEMORY);
    // The first chain succeeds, the second fails and the third succeeds. The fake records only
    // chains it actually made, so three calls leave two chain objects.
    device.QueueResult("CreateAdditionalSwapChain", S_OK);
    ASSERT_EQ(EnumerateAndCreate(), S_OK);

    EXPECT_EQ(device.CountCalls("CreateAdditionalSwapChain"), 3u);
    EXPECT_TRUE(log.Contains("ERROR: Failed to create additional swap chain\n"));
    ASSERT_EQ(m_App.Devices().GetSwapChainCount(), 1u);
    const auto& chains = device.GetSwapChains();
    ASSERT_EQ(chains.size(), 2u);
    // The chain made before the failure was released down to zero references rather than kept.
    EXPECT_EQ(chains[0]->GetReferenceCount(), 0u) << "the chain made before the failure";
    EXPECT_EQ(chains[1]->GetReferenceCount(), 1u);
    // The chain made after the failure occupies the first slot, and no second slot is filled.
    EXPECT_EQ(m_App.Devices().GetSwapChain(0), chains[1].get());
    EXPECT_EQ(m_App.Devices().GetSwapChain(1), nullptr);
    m_App.Devices().ReleaseSwapChains();
    // ReleaseSwapChains drops the last reference the application held.
    EXPECT_EQ(chains[1]->GetReferenceCount(), 0u);
}

TEST_F(DeviceCreationTest, FailedSwapChainsFallBackToOneMonitor)
{
    CLogCapture log;
    m_D3D.AddAdapter("Second head", "\\\\.\\DISPLAY2").AddMode(1024, 768, D3DFMT_X8R8G8B8);
    m_D3D.Adapter(0).Caps.NumberOfAdaptersInGroup = 2;
    m_App.Windows().SetMultiMonitorMode(true);
    m_D3D.QueueCreateDeviceResult(D3DERR_NOTAVAILABLE);
    // Both the group device and the windowed fallback fail, so the third attempt turns
    // multi-monitor mode off.
    m_D3D.QueueCreateDeviceResult(D3DERR_NOTAVAILABLE);
    ASSERT_EQ(EnumerateAndCreate(), S_OK);
    EXPECT_EQ(m_D3D.GetCreateDeviceCalls().size(), 3u);
    EXPECT_FALSE(m_App.Windows().IsMultiMonitorMode());
    EXPECT_TRUE(log.Contains("       Trying to create device when multi head mode is disabled\n"));
}

TEST_F(DeviceCreationTest, FailedDeviceObjectsReleaseTheDevice)
{
    CLogCapture log;
    struct Failing : CTestApplication
    {
        // A failing InitDeviceObjects must make CreateDevices return its code, release the new
        // device and leave rendering inactive.
        HRESULT InitDeviceObjects() override { return E_OUTOFMEMORY; }
    } app;
    app.Devices().AttachDirect3D(&m_D3D);
    ASSERT_EQ(app.EnumerateDevices(), S_OK);
    EXPECT_EQ(app.CreateDevices(), E_OUTOFMEMORY);
    EXPECT_EQ(app.Devices().GetDevice(), nullptr);
    EXPECT_FALSE(app.IsRenderingActive());
    EXPECT_TRUE(log.Contains("Error: InitDeviceObjects FAILED!\n"));
}

TEST(DescribeDeviceTest, TypeAndVertexProcessing)
{
    struct Case
    {
        D3DDEVTYPE type;
        DWORD behavior;
        const char* expected;
    };
    // HAL descriptions end with the adapter name after a colon, while REF and SW ones have none.
    // "pure" marks D3DCREATE_PUREDEVICE, and REF reports its vertex processing as simulated.
    const Case cases[] = {
        {D3DDEVTYPE_HAL, D3DCREATE_HARDWARE_VERTEXPROCESSING, "HAL (hw vp): Card"},
        {D3DDEVTYPE_HAL, D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE, "HAL (pure hw vp): Card"},
        {D3DDEVTYPE_HAL, D3DCREATE_SOFTWARE_VERTEXPROCESSING, "HAL (sw vp): Card"},
        {D3DDEVTYPE_REF, D3DCREATE_HARDWARE_VERTEXPROCESSING, "REF (simulated hw vp)"},
        {D3DDEVTYPE_REF, D3DCREATE_MIXED_VERTEXPROCESSING, "REF (simulated mixed vp)"},
        {D3DDEVTYPE_SW, D3DCREATE_SOFTWARE_VERTEXPROCESSING, "SW (sw vp)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DescribeDevice(c.type, c.behavior, "Card"), c.expected);
}

TEST_F(DeviceCreationTest, TheMouseIsAcquiredOnceTheDeviceExists)
{
    CFakeMouseDevice mouse;
    // The mouse singleton is swapped for one wrapping the local fake, and it is reset at the end
    // because the fake goes out of scope with the test.
    CMouseDevice::ReplaceInstance(std::make_unique<CMouseDevice>(&mouse));
    ASSERT_EQ(EnumerateAndCreate(), S_OK);
    // Creating the device sets the mouse data format and acquires the mouse exactly once each.
    EXPECT_EQ(mouse.MouseFormatCalls, 1) << "the standard mouse format, set again";
    EXPECT_EQ(mouse.AcquireCalls, 1);
    CMouseDevice::ReplaceInstance(nullptr);
}
