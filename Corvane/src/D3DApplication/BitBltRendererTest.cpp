/*
 * Tests BitBltRenderer against a fake desktop built in this process: three nested 320x240 windows
 * with the class names the renderer searches for. The renderer must find the innermost list view,
 * draw a mid-grey 64x32 frame and report itself uninitialized after Release. It must then refuse
 * to draw, and a fresh renderer must refuse a 640x480 frame that is larger than the view.
 */
#include "Engine/D3DApplication/BitBltRenderer.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The desktop of Windows 7 in this process: Progman holding the icon view and its list view.
class IconView
{
public:
    IconView()
    {
        // A second IconView in the same process finds the classes already registered. That failed
        // registration is ignored, and the windows are still created from the existing classes.
        for (const char* name : {"Progman", "SHELLDLL_DefView", "SysListView32"})
        {
            WNDCLASSA windowClass = {};
            windowClass.lpfnWndProc = DefWindowProcA;
            windowClass.hInstance = GetModuleHandleA(nullptr);
            windowClass.lpszClassName = name;
            RegisterClassA(&windowClass);
        }
        m_hProgman = CreateWindowExA(0, "Progman", "Program Manager", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr,
                                     nullptr, GetModuleHandleA(nullptr), nullptr);
        const HWND view = CreateWindowExA(0, "SHELLDLL_DefView", "", WS_CHILD | WS_VISIBLE, 0, 0, 320, 240, m_hProgman,
                                          nullptr, GetModuleHandleA(nullptr), nullptr);
        m_hListView = CreateWindowExA(0, "SysListView32", "FolderView", WS_CHILD | WS_VISIBLE, 0, 0, 320, 240, view,
                                      nullptr, GetModuleHandleA(nullptr), nullptr);
    }
    // Destroying the top-level window also destroys its two child windows.
    ~IconView() { DestroyWindow(m_hProgman); }

    HWND m_hProgman = nullptr;
    HWND m_hListView = nullptr;
};

TEST(BitBltRendererTest, ComposesFramesOnTheIconViewItFinds)
{
    const IconView desktop;
    BitBltRenderer renderer;
    ASSERT_EQ(S_OK, renderer.Init(64, 32));
    EXPECT_TRUE(renderer.IsInitialized());
    EXPECT_EQ(desktop.m_hListView, renderer.GetListView());
    // The buffer holds 64*32*3 bytes of 0x80, which matches the packed size the renderer describes
    // for a 64x32 frame.
    const std::vector<uint8_t> frame(64 * 32 * 3, 0x80);
    EXPECT_EQ(S_OK, renderer.Render(frame.data()));
    EXPECT_EQ(S_OK, renderer.Release());
    EXPECT_FALSE(renderer.IsInitialized());
    EXPECT_EQ(E_FAIL, renderer.Render(frame.data()));

    // A frame larger than the icon view is refused.
    BitBltRenderer tooLarge;
    EXPECT_EQ(E_FAIL, tooLarge.Init(640, 480));
}
}  // namespace
