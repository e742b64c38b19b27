#include "Engine/D3DApplication/DesktopWallpaper.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/ManagedTexture.h"
#include "Engine/Graphics/RenderToTexture.h"
#include "Engine/Graphics/Screenshot.h"
#include "FakeDesktopSystem.h"
#include "LogCapture.h"
#include "TestApplication.h"
#include "TestDevice.h"
#include "TestFolder.h"

#include <d3dx9.h>

#include <gtest/gtest.h>

namespace
{
class SplashAndWallpaper : public CTestDeviceFixture
{
protected:
    void SetUp() override
    {
        CTestDeviceFixture::SetUp();
        UseFixtureDevice();
    }

    void TearDown() override
    {
        m_App.Fade().ReleaseSplash();
        m_App.Wallpaper().SetTarget(CountedRef<CManagedTexture>());
        m_App.Devices().ReleaseDevice();
        CTestDeviceFixture::TearDown();
    }

    void UseFixtureDevice()
    {
        D3DPRESENT_PARAMETERS params = {};
        params.BackBufferWidth = CTestDevice::kWidth;
        params.BackBufferHeight = CTestDevice::kHeight;
        m_App.Devices().UseDevice(Device(), params);
        m_App.Fade().SetColor({0, 0, 0, 0});
    }

    // A splash that shows plain green.
    void MakeSplash(bool initialised)
    {
        m_App.Fade().SetSplash(std::make_unique<CRenderToTexture>());
        if (!initialised)
            return;
        CRenderToTexture* splash = m_App.Fade().GetSplash();
        ASSERT_EQ(S_OK, splash->Init(Device(), false, 0, 0, false));
        splash->SetClearColour(0, 1, 0, 1);
        ASSERT_EQ(S_OK, splash->BeginRender());
        ASSERT_EQ(S_OK, splash->EndRender());
    }

    // One frame over a red picture; the colour in the middle of the back buffer afterwards.
    uint32_t Frame(float fadeLevel)
    {
        Device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
        m_App.Fade().SetLevel(fadeLevel);
        EXPECT_EQ(S_OK, m_App.ProcessFrame());
        const CTestImage image = TestDevice().ReadBackBuffer();
        return image.IsEmpty() ? 0xDEADBEEF : image.Pixel(128, 128) & 0xFFFFFF;
    }

    CTestApplication m_App;
};

// Red and green of a pixel, each within 2 of the expected byte; blue must be 0.
void ExpectRedGreen(uint32_t pixel, int red, int green)
{
    EXPECT_NEAR(red, int(pixel >> 16 & 0xFF), 2) << std::hex << pixel;
    EXPECT_NEAR(green, int(pixel >> 8 & 0xFF), 2) << std::hex << pixel;
    EXPECT_EQ(0u, pixel & 0xFF) << std::hex << pixel;
}

TEST_F(SplashAndWallpaper, SplashTakesThePlaceOfTheFadeUntilTheFadeIsOver)
{
    MakeSplash(true);
    // Alpha 127 (0.5 x 255 truncated) of green over the red picture; no black fade on top.
    ExpectRedGreen(Frame(0.5f), 128, 127);
    EXPECT_NE(nullptr, m_App.Fade().GetSplash());

    CLogCapture log;
    ExpectRedGreen(Frame(0.997f), 255, 0);
    EXPECT_EQ(nullptr, m_App.Fade().GetSplash());
    EXPECT_TRUE(log.Contains("Deleting splash screen\n")) << log.Text();
    CLogCapture later;
    Frame(0.997f);
    EXPECT_FALSE(later.Contains("Deleting")) << "once only";
}

TEST_F(SplashAndWallpaper, CleanupDeletesASplashThatOutlivedTheFade)
{
    MakeSplash(true);
    // The program ends before the fade is over.
    Frame(0.5f);
    ASSERT_NE(nullptr, m_App.Fade().GetSplash());

    CLogCapture log;
    // The application lets the fixture's device go first: Cleanup has no device to release.
    m_App.Devices().ReleaseDevice();
    m_App.Cleanup();
    EXPECT_EQ(nullptr, m_App.Fade().GetSplash());
    const std::string text = log.Text();
    const size_t deleted = text.find("Deleting splash screen\n");
    ASSERT_NE(std::string::npos, deleted) << text;
    EXPECT_LT(deleted, text.find("FinalCleanup\n")) << text;
}

TEST_F(SplashAndWallpaper, WithoutAWorkingSplashTheFadeIsDrawn)
{
    ExpectRedGreen(Frame(0.5f), 128, 0);
    MakeSplash(false);
    ExpectRedGreen(Frame(0.5f), 128, 0);
}

TEST_F(SplashAndWallpaper, SplashComesBackAfterADeviceReset)
{
    MakeSplash(true);
    D3DPRESENT_PARAMETERS parameters = TestDevice().GetPresentParameters();
    ASSERT_TRUE(CDeviceManager::GetInstance()->ResetDevice(&parameters));
    // A fresh target holds whatever the driver gives it: the splash owner draws it again.
    ASSERT_EQ(S_OK, m_App.Fade().GetSplash()->BeginRender());
    ASSERT_EQ(S_OK, m_App.Fade().GetSplash()->EndRender());
    ExpectRedGreen(Frame(0.0f), 0, 255);
}

// The testing session's steps in a visible window: frames, the presents that bring the last one to
// the front buffer, and the screenshot written from there.
class SplashScreenshot : public SplashAndWallpaper
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestDevice().Create(true)) << TestDevice().GetError();
        UseFixtureDevice();
    }
};

TEST_F(SplashScreenshot, ShowsTheSplashInPlaceOfTheFade)
{
    MakeSplash(true);
    for (int frame = 0; frame < 3; ++frame)
    {
        Frame(0.5f);
        m_App.Present();
    }
    m_App.Present();
    m_App.Present();
    CTestFolder folder("SplashScreenshot");
    const std::string path = folder.GetPath() + "\\shot.jpg";
    ASSERT_EQ(0, SaveScreenshot(0, false, Device(), nullptr, path.c_str()));

    D3DXIMAGE_INFO info = {};
    ASSERT_EQ(S_OK, D3DXGetImageInfoFromFileA(path.c_str(), &info));
    ComRef<IDirect3DSurface9> shot;
    ASSERT_EQ(S_OK, Device()->CreateOffscreenPlainSurface(info.Width, info.Height, D3DFMT_A8R8G8B8,
                                                          D3DPOOL_SCRATCH, &shot, nullptr));
    ASSERT_EQ(S_OK, D3DXLoadSurfaceFromFileA(shot.Get(), nullptr, nullptr, path.c_str(), nullptr, D3DX_FILTER_NONE, 0,
                                             nullptr));
    POINT centre = {128, 128};
    ClientToScreen(TestDevice().GetWindow(), &centre);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(S_OK, shot->LockRect(&locked, nullptr, D3DLOCK_READONLY));
    const uint32_t pixel =
        static_cast<const uint32_t*>(locked.pBits)[centre.y * (locked.Pitch / 4) + centre.x] & 0xFFFFFF;
    shot->UnlockRect();
    // Half green over the red picture, within what JPEG keeps; a black fade would leave no green.
    EXPECT_NEAR(128, int(pixel >> 16 & 0xFF), 10) << std::hex << pixel;
    EXPECT_NEAR(127, int(pixel >> 8 & 0xFF), 10) << std::hex << pixel;
    EXPECT_NEAR(0, int(pixel & 0xFF), 10) << std::hex << pixel;
}

TEST_F(SplashAndWallpaper, WallpaperFramesAreDrawnIntoTheWallpaperTarget)
{
    m_App.SetWallpaperMode(true);
    CWallpaperOutput& output = m_App.Wallpaper();
    output.SetLive(true);
    CFakeDesktopSystem desktop;
    output.SetOutput(std::make_unique<DesktopWallpaper>(desktop, ""));
    output.SetTarget(MakeCounted<CManagedTexture>(CTestDevice::kWidth, CTestDevice::kHeight, D3DFMT_X8R8G8B8,
                                                  D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT));
    m_App.Fade().SetLevel(1.0f);
    ASSERT_EQ(S_OK, m_App.ProcessFrame());
    ComRef<IDirect3DSurface9> current;
    ComRef<IDirect3DSurface9> wallpaper;
    Device()->GetRenderTarget(0, &current);
    output.GetTarget()->GetTexture()->GetSurfaceLevel(0, &wallpaper);
    EXPECT_EQ(wallpaper.Get(), current.Get());
    EXPECT_TRUE(output.IsLive());

    // A target that cannot be made turns the wallpaper output off.
    output.SetTarget(MakeCounted<CManagedTexture>(0, 0, D3DFMT_UNKNOWN, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT));
    CLogCapture log;
    ASSERT_EQ(S_OK, m_App.ProcessFrame());
    EXPECT_FALSE(output.IsLive());
    EXPECT_TRUE(log.Contains("Failed to set render target: E_FAIL\n")) << log.Text();
    output.SetOutput(nullptr);
}
} // namespace
