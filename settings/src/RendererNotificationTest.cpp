/*
 * Tests the renderer search and the reload notification against windows that the test itself
 * creates under the renderer's and the desktop's class names. CFixtureWindows registers those
 * classes with a procedure that counts reload messages, creates the windows, and removes both
 * again when it is destroyed. FindNow runs the search once, and PumpMessages dispatches whatever
 * was posted to this thread's windows. Each test builds its own window tree, so no test sees
 * another test's windows.
 */
#include "RendererNotification.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Shared by every fixture window; each notifying test sets it to 0 first.
UINT g_uReceived = 0;

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // RegisterWindowMessageA gives the same number for the same name throughout the session, so
    // this matches the message that NotifyRendererSettingsChanged posts.
    if (message == RegisterWindowMessageA(kReloadSettingsMessageName))
        ++g_uReceived;
    return DefWindowProcA(window, message, wParam, lParam);
}

// The last class is a plain host that serves as a parent or as a top-level listener.
const char* const kFixtureClasses[] = {"Direct3D Window", "SHELLDLL_DefView", "SysListView32", "Pondwick Test Host"};

// Windows of the renderer's and the desktop's classes, made by the test and destroyed with it. The
// classes go with it too: the test's "SysListView32" would hide the system's list view from the
// dialogs of later tests.
class CFixtureWindows
{
public:
    CFixtureWindows()
    {
        for (const char* name : kFixtureClasses)
        {
            WNDCLASSA windowClass = {};
            windowClass.lpfnWndProc = RecordingProc;
            windowClass.hInstance = GetModuleHandleA(nullptr);
            windowClass.lpszClassName = name;
            RegisterClassA(&windowClass);
        }
    }
    ~CFixtureWindows()
    {
        // The windows are destroyed newest first, so each child goes before the parent it was made
        // in.
        for (auto it = m_Windows.rbegin(); it != m_Windows.rend(); ++it)
            DestroyWindow(*it);
        for (const char* name : kFixtureClasses)
            UnregisterClassA(name, GetModuleHandleA(nullptr));
    }

    HWND Make(const char* className, HWND parent = nullptr)
    {
        // Windows without a parent are popups, and so are top-level windows that EnumWindows and
        // the broadcast reach.
        const HWND window = CreateWindowExA(0, className, "", parent ? WS_CHILD : WS_POPUP, 0, 0, 10, 10, parent,
                                            nullptr, GetModuleHandleA(nullptr), nullptr);
        m_Windows.push_back(window);
        return window;
    }

private:
    std::vector<HWND> m_Windows;
};

DesktopWindows FindNow()
{
    DesktopWindows found;
    FindRendererWindow(found);
    return found;
}

// Delivers what was posted to this thread's windows.
void PumpMessages()
{
    MSG message;
    // Twenty rounds with 5 ms sleeps give the posted messages about 100 ms to be dispatched.
    for (int round = 0; round < 20; ++round)
    {
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
        Sleep(5);
    }
}
}  // namespace

TEST(RendererNotification, FindsTheScreensaverWindowAtTheTop)
{
    CFixtureWindows windows;
    const HWND renderer = windows.Make("Direct3D Window");
    const DesktopWindows found = FindNow();
    EXPECT_EQ(renderer, found.renderer);
    // A top-level renderer with no desktop icon windows leaves the icon list unfound.
    EXPECT_EQ(nullptr, found.iconList);
}

TEST(RendererNotification, FindsTheWallpaperWindowAmongDescendants)
{
    CFixtureWindows windows;
    const HWND host = windows.Make("Pondwick Test Host");
    const HWND iconView = windows.Make("SHELLDLL_DefView", host);
    const HWND iconList = windows.Make("SysListView32", iconView);
    const HWND wallpaperHost = windows.Make("Pondwick Test Host");
    // The renderer sits two levels below a second host, so only the walk through descendants finds
    // it.
    const HWND renderer = windows.Make("Direct3D Window", windows.Make("Pondwick Test Host", wallpaperHost));
    const DesktopWindows found = FindNow();
    EXPECT_EQ(renderer, found.renderer);
    EXPECT_EQ(iconView, found.iconView);
    EXPECT_EQ(iconList, found.iconList);
}

TEST(RendererNotification, ListViewOfAnotherProgramIsNotTheDesktop)
{
    CFixtureWindows windows;
    // The list view's parent is a host, not SHELLDLL_DefView, so it is passed over.
    windows.Make("SysListView32", windows.Make("Pondwick Test Host"));
    const DesktopWindows found = FindNow();
    EXPECT_EQ(nullptr, found.iconList);
    EXPECT_EQ(nullptr, found.iconView);
    EXPECT_EQ(nullptr, found.renderer);
}

TEST(RendererNotification, PostsToTheRendererElseToEveryTopLevelWindow)
{
    CFixtureWindows windows;
    const HWND listener = windows.Make("Pondwick Test Host");
    ASSERT_NE(nullptr, listener);
    g_uReceived = 0;
    NotifyRendererSettingsChanged();
    PumpMessages();
    // With no renderer, the broadcast reaches the one fixture window, so the count is 1.
    EXPECT_EQ(1u, g_uReceived) << "broadcast to the top-level listener";

    windows.Make("Direct3D Window");
    g_uReceived = 0;
    NotifyRendererSettingsChanged();
    PumpMessages();
    // Now the renderer gets the message alone, so the listener adds nothing and the total stays 1.
    EXPECT_EQ(1u, g_uReceived) << "posted to the renderer alone";
}
