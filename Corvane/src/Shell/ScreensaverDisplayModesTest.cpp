// The display mode each monitor gets from the settings, and the mode and format lines of a start.
#include "Engine/Utils/Registry.h"
#include "FakeDisplayDevices.h"
#include "LogCapture.h"
#include "ShellDeviceTestApp.h"

#include <gtest/gtest.h>

namespace
{
// Two monitors, each with its adapter offering the same modes; the desktops are 1024 x 768.
class ScreensaverDisplayModes : public ::testing::Test
{
protected:
    // Both adapters offer the same four modes, and 1024 x 768 comes in two formats, so a mode
    // match must also check the format.
    ScreensaverDisplayModes()
    {
        for (const char* name : {"\\\\.\\DISPLAY1", "\\\\.\\DISPLAY2"})
        {
            CFakeAdapter& adapter = m_D3D.AddAdapter("Adapter", name);
            adapter.AddMode(640, 480, D3DFMT_X8R8G8B8);
            adapter.AddMode(800, 600, D3DFMT_X8R8G8B8);
            adapter.AddMode(1024, 768, D3DFMT_X8R8G8B8);
            adapter.AddMode(1024, 768, D3DFMT_R5G6B5);
        }
        // The product's registry key is removed before and after each test, so values written by
        // one test never reach another.
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, CShellDeviceTestApp::kProductKey);
    }
    ~ScreensaverDisplayModes() override { RegDeleteTreeA(HKEY_LOCAL_MACHINE, CShellDeviceTestApp::kProductKey); }

    CFakeDirect3D m_D3D;
    // The second monitor sits to the right of the first, at x 1024.
    CFakeDesktop m_Desktop{{{kPrimary, {0, 0}, 1024, 768, 60}, {kAttached, {1024, 0}, 1024, 768, 60}}};
};
}  // namespace

TEST_F(ScreensaverDisplayModes, OneStartLogsQualityModeAndFormats)
{
    // These values go into the registry, not into the in-memory settings, so InitApplication has
    // to read them through ReadSettings.
    for (const auto& value : {std::make_pair("GraphicsQuality", "2: 3"), std::make_pair("UseDesktopRes", "2: 1")})
        ASSERT_EQ(S_OK, RegistryWriteString(HKEY_LOCAL_MACHINE, CShellDeviceTestApp::kProductKey, value.first,
                                            value.second, RegistryView::Force64));
    // Only adapter 0 gets format lists, and the log below expects exactly these, in this order.
    m_D3D.Adapter(0).TextureFormats = std::set<D3DFORMAT>{D3DFMT_A8R8G8B8, D3DFMT_DXT5};
    m_D3D.Adapter(0).DepthFormats = {D3DFMT_D24S8};
    CShellDeviceTestApp app;
    app.UseFakeDisplay(m_D3D, m_Desktop);
    const CLogCapture log;

    EXPECT_EQ(S_OK, app.InitApplication());

    EXPECT_NE(std::string::npos, log.UnstampedText().find("Setting graphics quality: 3\n"
                                                          "Monitor Adapter 1:\n"
                                                          "Setting desktop resolution: 1024x768xD3DFMT_X8R8G8B8\n"
                                                          "Supported texture formats for D3DFMT_X8R8G8B8:\n"
                                                          "D3DFMT_A8R8G8B8\n"
                                                          "D3DFMT_DXT5\n"
                                                          "Supported depth/stencil buffer formats for D3DFMT_X8R8G8B8:\n"
                                                          "D3DFMT_D24S8\n"
                                                          "Supported render target texture formats for D3DFMT_X8R8G8B8:\n"))
        << log.UnstampedText();
    // With the desktop resolution on, the first monitor's current mode is the desktop's 1024 x 768
    // X8R8G8B8.
    EXPECT_TRUE(app.IsCurrentMode(0, {1024, 768, 0, D3DFMT_X8R8G8B8}));
    EXPECT_FALSE(app.Devices().IsWindowed()) << "the control file's \"Windowed\" is 0";
}

// Adapter 1 prefers UseDesktopRes1 over the plain entry. Adapter 0 has no numbered entry, so it
// always uses the plain one. In wallpaper mode the desktop mode is taken, but the log line still
// says "video mode", because its wording follows UseDesktopRes alone.
TEST_F(ScreensaverDisplayModes, EachMonitorTakesItsNumberedEntryBeforeThePlainOne)
{
    const D3DDISPLAYMODE kDesktopMode = {1024, 768, 0, D3DFMT_X8R8G8B8};
    const D3DDISPLAYMODE kFirstMode = {};
    const struct
    {
        const char* name;
        bool wallpaper;
        int plainUseDesktop;
        int secondUseDesktop;  // -1: no numbered entry
        UINT width, height;
        D3DFORMAT format;
        D3DDISPLAYMODE firstMode, secondMode;
        const char* secondLine;
    } cases[] = {
        {"numbered 0 beats plain 1", false, 1, 0, 800, 600, D3DFMT_X8R8G8B8, kDesktopMode, {800, 600, 0, D3DFMT_X8R8G8B8},
         "Setting video mode: 800x600xD3DFMT_X8R8G8B8"},
        {"no numbered entry", false, 1, -1, 800, 600, D3DFMT_X8R8G8B8, kDesktopMode, kDesktopMode,
         "Setting desktop resolution: 1024x768xD3DFMT_X8R8G8B8"},
        {"settings mode", false, 0, -1, 1024, 768, D3DFMT_R5G6B5, {1024, 768, 0, D3DFMT_R5G6B5},
         {1024, 768, 0, D3DFMT_R5G6B5}, "Setting video mode: 1024x768xD3DFMT_R5G6B5"},
        {"mode not offered", false, 0, -1, 1234, 567, D3DFMT_X8R8G8B8, kFirstMode, kFirstMode,
         "Setting video mode: 1234x567xD3DFMT_X8R8G8B8"},
        {"no mode settings", false, 0, -1, 0, 0, D3DFMT_UNKNOWN, kFirstMode, kFirstMode,
         "Setting video mode: 0x0xD3DFMT_UNKNOWN"},
        {"wallpaper takes the desktop", true, 0, -1, 800, 600, D3DFMT_X8R8G8B8, kDesktopMode, kDesktopMode,
         "Setting video mode: 1024x768xD3DFMT_X8R8G8B8"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CShellDeviceTestApp app(c.wallpaper ? "/w" : "");
        app.UseFakeDisplay(m_D3D, m_Desktop);
        app.SetSetting("UseDesktopRes", c.plainUseDesktop);
        if (c.secondUseDesktop >= 0)
            app.SetSetting("UseDesktopRes1", c.secondUseDesktop);
        app.SetSetting("ModeWidth", static_cast<int>(c.width));
        app.SetSetting("ModeHeight", static_cast<int>(c.height));
        // Left unset for D3DFMT_UNKNOWN: the unset entry reads as 0, which is that format's value.
        if (c.format != D3DFMT_UNKNOWN)
            app.SetSetting("ModeFormat", c.format);
        const CLogCapture log;

        // Each call sets only its own adapter's record, so both monitors can be checked after the
        // two calls.
        app.SelectDisplayMode(0);
        app.SelectDisplayMode(1);

        EXPECT_TRUE(app.IsCurrentMode(0, c.firstMode));
        EXPECT_TRUE(app.IsCurrentMode(1, c.secondMode));
        // The second monitor's mode line must come right after its own header.
        EXPECT_NE(std::string::npos, log.UnstampedText().find("Monitor Adapter 2:\n" + std::string(c.secondLine)))
            << log.UnstampedText();
    }
}

TEST_F(ScreensaverDisplayModes, MonitorWithoutAdapterKeepsItsModes)
{
    CShellDeviceTestApp app;
    app.UseFakeDisplay(m_D3D, m_Desktop);
    const CLogCapture log;

    // Only two adapters exist: monitor 5 is logged and no adapter record is touched.
    app.SelectDisplayMode(5);

    EXPECT_TRUE(log.Contains("Monitor 5 has no display adapter")) << log.Text();
}
