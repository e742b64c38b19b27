// The screensaver application's loading screen on a real device: the last frame with logo,
// progress line and percentage lands in the splash picture, and a close during loading ends the
// process at once without dispatching anything, the user's desktop given back first; so does a
// newcomer's request to give way, with its reason in the log.
#include "Engine/D3DApplication/DesktopWallpaper.h"
#include "Engine/Graphics/RenderToTexture.h"
#include "Engine/Shell/ScreensaverApp.h"
#include "FakeDesktopSystem.h"
#include "LogCapture.h"
#include "ShellDeviceTestApp.h"
#include "TestDevice.h"

#include <d3dx9.h>
#include <gtest/gtest.h>

namespace
{
const char kLogoFile[] = "logo.jpg";
const char kSavedDesktopKey[] = "Software\\Brightmoor\\Pondwick Loading Screen Test";
// The test logo: one colour, 960 x 540, which a 256-pixel back buffer shows at 227 x 128.
constexpr D3DCOLOR kLogoColor = 0xFFC03020;
constexpr UINT kLogoWidth = 960;
constexpr UINT kLogoHeight = 540;

class CLoadingApp : public CShellDeviceTestApp
{
public:
    void SetSteps(uint32_t step, uint32_t count)
    {
        Loading().SetStep(step);
        Loading().SetStepCount(count);
    }
};

bool IsNear(uint32_t pixel, D3DCOLOR expected)
{
    for (const int shift : {16, 8, 0})
    {
        if (std::abs(int((pixel >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > 12)
            return false;
    }
    return true;
}

class ScreensaverLoading : public CTestDeviceFixture
{
protected:
    void SetUp() override
    {
        CTestDeviceFixture::SetUp();
        D3DPRESENT_PARAMETERS params = TestDevice().GetPresentParameters();
        m_App.Devices().UseDevice(Device(), params);
        m_App.Windows().SetMainWindow(TestDevice().GetWindow());
        m_App.Overlay().ChooseOverlayFont("en", params.BackBufferWidth, params.BackBufferHeight);
    }
    void TearDown() override
    {
        DeleteFileA(kLogoFile);
        m_App.Fade().ReleaseSplash();
        m_App.Devices().ReleaseDevice();
        CTestDeviceFixture::TearDown();
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        {
        }
    }

    // A one-colour "logo.jpg" in the current folder, which wins over the program's resource.
    void WriteLogo()
    {
        ComRef<IDirect3DTexture9> texture;
        ASSERT_EQ(S_OK, D3DXCreateTexture(Device(), kLogoWidth, kLogoHeight, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED,
                                          &texture));
        D3DLOCKED_RECT locked = {};
        ASSERT_EQ(S_OK, texture->LockRect(0, &locked, nullptr, 0));
        for (UINT y = 0; y < kLogoHeight; ++y)
        {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
            std::fill(row, row + kLogoWidth, kLogoColor);
        }
        texture->UnlockRect(0);
        ASSERT_EQ(S_OK, D3DXSaveTextureToFileA(kLogoFile, D3DXIFF_JPG, texture.Get(), nullptr));
    }

    CRenderToTexture* MakeSplash()
    {
        auto splash = std::make_unique<CRenderToTexture>();
        EXPECT_EQ(S_OK, splash->Init(Device(), false, CTestDevice::kWidth, CTestDevice::kHeight, true));
        m_App.Fade().SetSplash(std::move(splash));
        return m_App.Fade().GetSplash();
    }

    CLoadingApp m_App;
};
}  // namespace

TEST_F(ScreensaverLoading, LastFrameGoesToTheSplashWithLogoLineAndPercentage)
{
    WriteLogo();
    CRenderToTexture* splash = MakeSplash();
    m_App.SetSteps(0, 1);
    m_App.Loading().OnSceneLoadingProgress(0, 1);

    const CTestImage frame = CTestDevice::ReadTexture(Device(), splash->GetTexture());
    ASSERT_FALSE(frame.IsEmpty());
    // The logo: centred, 227 x 128 from (14, 64), its bottom on the line at 450 of 600 units.
    EXPECT_TRUE(IsNear(frame.Pixel(128, 128), kLogoColor)) << std::hex << frame.Pixel(128, 128);
    EXPECT_TRUE(IsNear(frame.Pixel(20, 70), kLogoColor)) << std::hex << frame.Pixel(20, 70);
    EXPECT_TRUE(IsNear(frame.Pixel(5, 128), 0xFF000000)) << std::hex << frame.Pixel(5, 128);
    EXPECT_TRUE(IsNear(frame.Pixel(128, 230), 0xFF000000)) << std::hex << frame.Pixel(128, 230);
    // The progress line, full at 100 %, in the foreground white: 330 to 470 units at 499 of 600.
    const uint32_t lineRow = 213;
    EXPECT_TRUE(IsNear(frame.Pixel(110, lineRow), 0xFFFFFFFF)) << std::hex << frame.Pixel(110, lineRow);
    EXPECT_TRUE(IsNear(frame.Pixel(148, lineRow), 0xFFFFFFFF)) << std::hex << frame.Pixel(148, lineRow);
    EXPECT_TRUE(IsNear(frame.Pixel(100, lineRow), 0xFF000000)) << std::hex << frame.Pixel(100, lineRow);
    // "Loading... 100%" in the grey of the progress text, centred at 470 of 600 units.
    size_t textPixels = 0;
    for (uint32_t y = 193; y < 210; ++y)
    {
        for (uint32_t x = 60; x < 196; ++x)
            textPixels += (frame.Pixel(x, y) & 0xFF) > 40 ? 1 : 0;
    }
    EXPECT_GT(textPixels, 40u);
}

TEST_F(ScreensaverLoading, CloseDuringLoadingEndsTheProcessBeforeDispatchingIt)
{
    const HWND window = TestDevice().GetWindow();
    constexpr UINT kEarlier = WM_USER + 11;
    constexpr UINT kLater = WM_USER + 12;
    ASSERT_TRUE(PostMessageA(window, kEarlier, 0, 0));
    ASSERT_TRUE(PostMessageA(window, WM_CLOSE, 0, 0));
    ASSERT_TRUE(PostMessageA(window, kLater, 0, 0));
    m_App.SetSteps(0, 100);
    const CLogCapture log;
    m_App.Loading().OnLoadingProgress(0, 0);

    ASSERT_EQ(1u, m_App.ShellSystem.Terminated.size());
    EXPECT_EQ(GetCurrentProcessId(), m_App.ShellSystem.Terminated[0]);
    EXPECT_TRUE(m_App.ShellSystem.Messages.empty()) << "no box";
    EXPECT_TRUE(log.Contains("Window closed while loading")) << log.Text();
    MSG message;
    EXPECT_FALSE(PeekMessageA(&message, window, kEarlier, kEarlier, PM_REMOVE)) << "taken before the close";
    EXPECT_FALSE(PeekMessageA(&message, window, WM_CLOSE, WM_CLOSE, PM_REMOVE));
    EXPECT_TRUE(PeekMessageA(&message, window, kLater, kLater, PM_REMOVE)) << "the process ends before it";
}

// A newcomer waits only a moment before it ends the running instance by force: a load answers
// between its steps.
TEST_F(ScreensaverLoading, NewcomersRequestDuringLoadingEndsTheProcessWithItsReason)
{
    ASSERT_TRUE(m_App.Instance().Acquire(false));
    const HANDLE event =
        OpenEventA(EVENT_MODIFY_STATE, FALSE, m_App.Identity().instanceNames.strScreensaverEvent.c_str());
    ASSERT_NE(nullptr, event);
    SetEvent(event);
    CloseHandle(event);
    m_App.SetSteps(0, 100);
    const CLogCapture log;
    m_App.Loading().OnSceneLoadingProgress(0, 0);

    ASSERT_EQ(1u, m_App.ShellSystem.Terminated.size());
    EXPECT_EQ(GetCurrentProcessId(), m_App.ShellSystem.Terminated[0]);
    EXPECT_EQ(1u, log.Count("Another screensaver started: this one ends\n")) << log.Text();
    EXPECT_FALSE(log.Contains("Window closed while loading"));
}

TEST_F(ScreensaverLoading, CloseDuringLoadingGivesTheUserTheirDesktopBackFirst)
{
    RegDeleteKeyA(HKEY_CURRENT_USER, kSavedDesktopKey);
    CFakeDesktopSystem desktop;
    const CFakeDesktopSystem user;
    desktop.DirectDraw.AcceptOverlayFormat("YUY2");
    auto output = std::make_unique<DesktopWallpaper>(desktop, kSavedDesktopKey);
    ASSERT_EQ(S_OK, output->CreateOverlayRenderer(16, 8));
    ASSERT_EQ(S_OK, output->SetDesktopWallpaper());
    ASSERT_EQ(S_OK, output->SetDesktopBackgroundColor());
    ASSERT_NE(user.strWallpaper, desktop.strWallpaper);
    m_App.Wallpaper().SetOutput(std::move(output));

    ASSERT_TRUE(PostMessageA(TestDevice().GetWindow(), WM_CLOSE, 0, 0));
    m_App.SetSteps(0, 100);
    m_App.Loading().OnSceneLoadingProgress(0, 0);

    EXPECT_EQ(1u, m_App.ShellSystem.Terminated.size());
    EXPECT_EQ(user.strWallpaper, desktop.strWallpaper);
    EXPECT_EQ(user.strStyle, desktop.strStyle);
    EXPECT_EQ(user.BackgroundColor, desktop.BackgroundColor);
    m_App.Wallpaper().SetOutput(nullptr);
    RegDeleteKeyA(HKEY_CURRENT_USER, kSavedDesktopKey);
}

// The loading pump takes every waiting message; a quit among them belongs to the main loop, which
// must still see it.
TEST_F(ScreensaverLoading, QuitDuringLoadingIsKeptForTheMainLoop)
{
    const HWND window = TestDevice().GetWindow();
    constexpr UINT kEarlier = WM_USER + 13;
    ASSERT_TRUE(PostMessageA(window, kEarlier, 0, 0));
    PostQuitMessage(7);
    m_App.SetSteps(0, 100);
    m_App.Loading().OnLoadingProgress(0, 0);

    EXPECT_TRUE(m_App.ShellSystem.Terminated.empty());
    // What is left: the quit alone (a quit comes out whatever the filter, so the queue is read whole).
    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) << "the quit is posted again";
    EXPECT_EQ(static_cast<UINT>(WM_QUIT), message.message) << "the earlier message was taken by the pump";
    EXPECT_EQ(7u, message.wParam);
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
}
