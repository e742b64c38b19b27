// The desktop windows of the shell, made by the test itself: Progman, and a WorkerW holding the icon
// view followed by the WorkerW that hosts wallpapers on Windows 8 and later.
#include "DesktopShellProcess.h"
#include "Engine/Graphics/FormatNames.h"
#include "TestApplication.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class DesktopWindows
{
public:
    DesktopWindows()
    {
        Register("Progman");
        Register("WorkerW");
        Register("SHELLDLL_DefView");
        m_hProgman = Make("Progman", "Program Manager", nullptr);
        // A newer top-level window goes above the older ones: the wallpaper host, made first, is the
        // WorkerW that follows the icon host in the Z order.
        m_hWallpaperHost = Make("WorkerW", "", nullptr);
        m_hIconHost = Make("WorkerW", "", nullptr);
        Make("SHELLDLL_DefView", "", m_hIconHost);
    }
    ~DesktopWindows()
    {
        DestroyWindow(m_hWallpaperHost);
        DestroyWindow(m_hIconHost);
        DestroyWindow(m_hProgman);
    }

    HWND m_hProgman = nullptr;
    HWND m_hIconHost = nullptr;
    HWND m_hWallpaperHost = nullptr;

private:
    static void Register(const char* name)
    {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = name;
        RegisterClassA(&windowClass);
    }
    static HWND Make(const char* className, const char* title, HWND parent)
    {
        return CreateWindowExA(0, className, title, parent ? WS_CHILD : WS_POPUP, 0, 0, 10, 10, parent, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    }
};

bool IsWindows8OrLater()
{
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof(version);
    GetVersionExA(&version);
    return version.dwMajorVersion * 100 + version.dwMinorVersion >= 602;
}
}  // namespace

TEST(WallpaperWindowTest, HostIsFoundBehindTheDesktopIcons)
{
    const DesktopWindows desktop;
    ShowWindow(desktop.m_hWallpaperHost, SW_SHOWNOACTIVATE);
    CTestApplication app;
    app.FindWallpaperWindow();
    EXPECT_FALSE(app.Windows().IsLayeredDesktop());
    const HWND expected = IsWindows8OrLater() ? desktop.m_hWallpaperHost : desktop.m_hProgman;
    EXPECT_EQ(app.Windows().GetWallpaperParent(), expected);
    // Before Windows 8 the worker window after the icons would cover Progman's wallpaper.
    EXPECT_EQ(IsWindows8OrLater(), IsWindowVisible(desktop.m_hWallpaperHost) != FALSE);
}

TEST(WallpaperWindowTest, NoProgramManagerLeavesNoHost)
{
    CTestApplication app;
    app.FindWallpaperWindow();
    EXPECT_EQ(app.Windows().GetWallpaperParent(), nullptr);
}

TEST(FormatNameTest, Direct3DNamesAndUnknownFormats)
{
    const std::pair<D3DFORMAT, const char*> cases[] = {
        {D3DFMT_A8R8G8B8, "D3DFMT_A8R8G8B8"},
        {D3DFMT_UNKNOWN, "D3DFMT_UNKNOWN"},
        {D3DFMT_D24S8, "D3DFMT_D24S8"},
        {D3DFMT_CxV8U8, "D3DFMT_CxV8U8"},
        {D3DFMT_A2B10G10R10, "UNKNOWN FORMAT"},
        {D3DFMT_D24FS8, "UNKNOWN FORMAT"},
        {static_cast<D3DFORMAT>(12345), "UNKNOWN FORMAT"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(GetFormatName(c.first), c.second);
}


TEST(WallpaperWindowTest, TheShellIsAskedForItsWorkerWindowBehindTheIcons)
{
    const CDesktopShellProcess shell(DESKTOP_SHELL_FIXTURE);
    ASSERT_TRUE(shell.IsStarted());
    CTestApplication app;
    app.FindWallpaperWindow();
    EXPECT_EQ("0x052C 13 0\n0x052C 13 1\n", shell.Record());
    const HWND progman = FindWindowA("Progman", "Program Manager");
    const HWND iconHost = FindWindowExA(nullptr, nullptr, "WorkerW", nullptr);
    ASSERT_NE(nullptr, iconHost);
    ASSERT_NE(nullptr, FindWindowExA(iconHost, nullptr, "SHELLDLL_DefView", nullptr));
    const HWND wallpaperHost = FindWindowExA(nullptr, iconHost, "WorkerW", nullptr);
    EXPECT_EQ(IsWindows8OrLater() ? wallpaperHost : progman, app.Windows().GetWallpaperParent());
}

// The icons in a worker window of their own and no wallpaper window after it: once the search has
// waited its time the wallpaper goes under Progman, behind the icons' worker window.
TEST(WallpaperWindowTest, WithoutAWallpaperWindowAfterTheIconsProgramManagerHostsTheWallpaper)
{
    const CDesktopShellProcess shell(DESKTOP_SHELL_FIXTURE, "stray");
    ASSERT_TRUE(shell.IsStarted());
    CTestApplication app;
    app.FindWallpaperWindow();
    const HWND iconHost = FindWindowExA(nullptr, nullptr, "WorkerW", nullptr);
    ASSERT_NE(nullptr, FindWindowExA(iconHost, nullptr, "SHELLDLL_DefView", nullptr));
    ASSERT_EQ(nullptr, FindWindowExA(nullptr, iconHost, "WorkerW", nullptr));
    EXPECT_EQ(FindWindowA("Progman", "Program Manager"), app.Windows().GetWallpaperParent());
}
