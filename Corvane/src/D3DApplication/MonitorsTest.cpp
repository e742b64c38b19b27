/*
 * Tests monitor enumeration and main-window creation against a fake desktop. CDesktopApplication
 * builds a CFakeDesktop from FakeDisplay entries and plugs it into the application's window
 * manager. AddAdapters enumerates fake Direct3D adapters named \\.\DISPLAY1 onward, so the first
 * displays get adapter ordinals. Each test builds its desktop and calls EnumerateMonitors before
 * CreateMainWindow. Tests that make windows destroy them before they end.
 */
#include "FakeDirect3D.h"
#include "FakeDisplayDevices.h"
#include "TestApplication.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// An application on such a desktop.
class CDesktopApplication : public CTestApplication
{
public:
    explicit CDesktopApplication(std::vector<FakeDisplay> displays) : m_Desktop(std::move(displays))
    {
        // The desktop is a member, so the device source handed over here lives as long as the
        // application.
        Windows().SetDisplayDevices(m_Desktop);
    }

    using CD3DApplication::CreateMainWindow;

    // Uses m_hParent as the wallpaper host, never layered. Leaving m_hParent null gives
    // CreateMainWindow no host.
    void FindWallpaperWindow() override { Windows().SetWallpaperHost(m_hParent, false); }

    // Direct3D adapters named like the first count display devices, as enumeration lists them.
    void AddAdapters(uint32_t count)
    {
        CFakeDirect3D d3d;
        for (uint32_t i = 0; i < count; ++i)
        {
            // Names run \\.\DISPLAY1, \\.\DISPLAY2 and on, matching the fake display devices in
            // order, so adapter i gets the ordinal of display i+1.
            const std::string name = "\\\\.\\DISPLAY" + std::to_string(i + 1);
            d3d.AddAdapter("Adapter", name.c_str()).AddMode(640, 480, D3DFMT_X8R8G8B8);
        }
        // Direct3D is attached only while EnumerateDevices runs.
        Devices().AttachDirect3D(&d3d);
        EnumerateDevices();
        Devices().ReleaseDirect3D();
    }

    // Feeds the application's own adapter list into the monitor walk, so records get ordinals.
    void EnumerateMonitors() { Windows().EnumerateMonitors(Devices().Adapters()); }

    HWND m_hParent = nullptr;

private:
    CFakeDesktop m_Desktop;
};

void DestroyMonitorWindows(CD3DApplication& app)
{
    // Destroys every window a record holds, so no pass of a loop or test leaves windows behind.
    for (uint32_t i = 0; i < app.Windows().GetMonitorCount(); ++i)
    {
        if (HWND window = app.Windows().GetMonitor(i).hWindow)
            DestroyWindow(window);
    }
}
}  // namespace

TEST(MonitorsTest, MirrorsAndDetachedDisplaysGetNoRecord)
{
    // The mirror is skipped, and the detached third display is overwritten by the fourth. Two
    // records remain. The second has ordinal -1 because only DISPLAY1 has an adapter, and spans
    // 1920 to 1920+1280 = 3200.
    CDesktopApplication app({{kPrimary, {0, 0}, 1920, 1080, 60},
                             {DISPLAY_DEVICE_MIRRORING_DRIVER | kAttached, {0, 0}, 800, 600, 60},
                             {0, {0, 0}, 800, 600, 60},
                             {kAttached, {1920, 0}, 1280, 1024, 75}});
    app.AddAdapters(1);
    app.EnumerateMonitors();
    ASSERT_EQ(app.Windows().GetMonitorCount(), 2u);
    EXPECT_STREQ(app.Windows().GetMonitor(0).szAdapterText, "Adapter 1");
    EXPECT_STREQ(app.Windows().GetMonitor(0).szMonitorText, "Monitor of \\\\.\\DISPLAY1");
    EXPECT_EQ(app.Windows().GetMonitor(0).nAdapterOrdinal, 0);
    EXPECT_STREQ(app.Windows().GetMonitor(1).szAdapterText, "Adapter 4");
    EXPECT_EQ(app.Windows().GetMonitor(1).nAdapterOrdinal, -1) << "no Direct3D adapter of that name";
    EXPECT_EQ(app.Windows().GetMonitor(1).rcMonitor.left, 1920);
    EXPECT_EQ(app.Windows().GetMonitor(1).rcMonitor.right, 3200);
    EXPECT_EQ(app.Windows().GetMonitor(1).nRefreshRate, 75u);
}

TEST(MonitorsTest, TenAttachedDisplaysGiveNineRecords)
{
    std::vector<FakeDisplay> displays;
    for (LONG i = 0; i < 10; ++i)
        displays.push_back({i == 0 ? kPrimary : kAttached, {i * 800, 0}, 800, 600, 60});
    CDesktopApplication app(displays);
    app.EnumerateMonitors();
    EXPECT_EQ(app.Windows().GetMonitorCount(), 9u);
}

TEST(MonitorsTest, PrimaryDisplayStartsAtTheOrigin)
{
    // The primary's reported position 300,200 is ignored; it is placed at 0,0.
    CDesktopApplication app({{kPrimary, {300, 200}, 1024, 768, 60}});
    app.EnumerateMonitors();
    ASSERT_EQ(app.Windows().GetMonitorCount(), 1u);
    EXPECT_EQ(app.Windows().GetMonitor(0).rcMonitor.left, 0);
    EXPECT_EQ(app.Windows().GetMonitor(0).rcMonitor.top, 0);
    EXPECT_EQ(app.Windows().GetMonitor(0).rcMonitor.right, 1024);
    EXPECT_EQ(app.Windows().GetMonitor(0).rcMonitor.bottom, 768);
}

TEST(MonitorsTest, BlackWindowsOnTheOtherMonitorsOnlyWhenAsked)
{
    struct Case
    {
        bool blackScreens;
        bool otherHasWindow;
    };
    // Without black screens, the second monitor gets no window; with them, it gets one.
    for (const Case c : {Case{false, false}, Case{true, true}})
    {
        CDesktopApplication app({{kPrimary, {0, 0}, 640, 480, 60}, {kAttached, {640, 0}, 640, 480, 60}});
        app.AddAdapters(2);
        app.EnumerateMonitors();
        app.Windows().SetShowBlackScreens(c.blackScreens);
        app.Windows().SetMultiMonitorMode(false);
        app.Devices().SetWindowed(false);
        ASSERT_EQ(app.CreateMainWindow(GetModuleHandleA(nullptr)), S_OK);
        app.Windows().CreateOtherMonitorWindows();
        EXPECT_NE(app.Windows().GetMonitor(0).hWindow, nullptr);
        EXPECT_EQ(app.Windows().GetMonitor(0).hWindow, app.Windows().GetMainWindow());
        EXPECT_EQ(app.Windows().GetMonitor(1).hWindow != nullptr, c.otherHasWindow) << "black screens " << c.blackScreens;
        DestroyMonitorWindows(app);
    }
}

TEST(MonitorsTest, SelectedMonitorsRefreshRateSetsTheFrameCap)
{
    CDesktopApplication app({{kPrimary, {0, 0}, 640, 480, 60}, {kAttached, {640, 0}, 640, 480, 50}});
    app.AddAdapters(2);
    app.EnumerateMonitors();
    // Selecting adapter 1 puts the main window on the 50 Hz display. 50 divides by 25, so the cap
    // is 25.
    app.Windows().SetCurrentMonitor(1);
    app.Devices().SetWindowed(false);
    ASSERT_EQ(app.CreateMainWindow(GetModuleHandleA(nullptr)), S_OK);
    EXPECT_EQ(app.Windows().GetMainWindow(), app.Windows().GetMonitor(1).hWindow);
    EXPECT_FLOAT_EQ(app.Pacing().GetMaxFrameRate(), 25);
    EXPECT_FLOAT_EQ(app.Pacing().GetRefreshRate(), 50);
    DestroyMonitorWindows(app);
}

TEST(MonitorsTest, WallpaperChildIsShiftedIntoTheParentsCoordinates)
{
    HWND parent = CreateWindowExA(0, "STATIC", "parent", WS_POPUP, 0, 0, 2000, 1000, nullptr, nullptr, nullptr, nullptr);
    // The second monitor at -1024,-100 makes the origin -1024,-100, so the primary at 0,0 sits at
    // 1024,100 inside the parent.
    CDesktopApplication app({{kPrimary, {0, 0}, 800, 600, 60}, {kAttached, {-1024, -100}, 1024, 768, 60}});
    app.AddAdapters(2);
    app.m_hParent = parent;
    app.EnumerateMonitors();
    app.SetWallpaperMode(true);
    app.Windows().SetDwmWallpaper(true);
    app.Devices().SetWindowed(true);
    ASSERT_EQ(app.CreateMainWindow(GetModuleHandleA(nullptr)), S_OK);
    ASSERT_NE(app.Windows().GetMainWindow(), nullptr);
    EXPECT_EQ(GetParent(app.Windows().GetMainWindow()), parent);
    RECT rect = {};
    GetWindowRect(app.Windows().GetMainWindow(), &rect);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    EXPECT_EQ(rect.left, 1024) << "the leftmost monitor starts at 0 in the parent";
    EXPECT_EQ(rect.top, 100);
    EXPECT_EQ(app.Windows().GetMainWindowStyle(), static_cast<DWORD>(WS_CHILD | WS_VISIBLE));
    DestroyWindow(parent);
}

TEST(MonitorsTest, WallpaperWithoutAHostFailsStartUp)
{
    CDesktopApplication app({{kPrimary, {0, 0}, 800, 600, 60}});
    app.AddAdapters(1);
    app.EnumerateMonitors();
    app.SetWallpaperMode(true);
    app.Windows().SetDwmWallpaper(true);
    app.Devices().SetWindowed(true);
    // m_hParent is left null, so no host is found. Start-up fails with one error box and no main
    // window.
    EXPECT_EQ(app.CreateMainWindow(GetModuleHandleA(nullptr)), E_FAIL);
    ASSERT_EQ(app.ErrorBoxes.size(), 1u);
    EXPECT_EQ(app.ErrorBoxes[0].rfind("Could not initialize wallpaper mode. Please write us at ", 0), 0u);
    EXPECT_EQ(app.Windows().GetMainWindow(), nullptr);
}
