/*
 * Tests CRenderToTexture against the fixture's real test device. The tests cover the sizes Init
 * picks, drawing into the texture while the caller's target and viewport are restored, shared
 * depth surfaces, recovery after device resets, copies, and refusal after a failed Init. Results
 * are checked by reading texels back through CTestDevice::ReadTexture, or by searching text that a
 * CLogCapture collects while it is alive. Init must come before BeginRender, and BeginRender
 * before EndRender; DrawInto keeps that order. The depth-surface cache count is static and shared
 * by all targets, so counts are compared with the value seen at the start of a test.
 */
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/RenderToTexture.h"
#include "Engine/Utils/ComRef.h"
#include "Engine/Utils/Log.h"

#include "LogCapture.h"
#include "RecordingDevice.h"
#include "TestDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
class RenderToTexture : public CTestDeviceFixture
{
protected:
    // The checks below mask Pixel results with 0xFFFFFF, so the alpha byte never takes part in a
    // comparison.
    CTestImage Read(IDirect3DTexture9* texture) { return CTestDevice::ReadTexture(Device(), texture); }

    // Draws into the target by clearing a rectangle, so that the depth surface and the viewport of
    // the target are in use.
    void DrawInto(CRenderToTexture& target, D3DCOLOR colour)
    {
        // ASSERT in a void helper only returns from DrawInto, so a failed BeginRender skips the
        // clear and EndRender while the calling test carries on.
        ASSERT_EQ(S_OK, target.BeginRender());
        // D3DRECT right and bottom are exclusive, so texels 2 to 5 are covered in both axes:
        // Pixel(3, 3) lies inside and Pixel(100, 100) outside.
        const D3DRECT rect = {2, 2, 6, 6};
        Device()->Clear(1, &rect, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, colour, 1.0f, 0);
        ASSERT_EQ(S_OK, target.EndRender());
    }
};

TEST_F(RenderToTexture, DrawsIntoItsTextureAndRestoresTheCaller)
{
    ComRef<IDirect3DSurface9> backBuffer;
    // Kept so that after EndRender the test can see the device bound to this same surface again.
    Device()->GetRenderTarget(0, &backBuffer);
    // An origin of 8,4 and a size of 120 x 60 cannot be mistaken for a full-surface default; X and
    // Height are checked at the end.
    const D3DVIEWPORT9 viewport = {8, 4, 120, 60, 0.0f, 1.0f};
    Device()->SetViewport(&viewport);

    CRenderToTexture target;
    const CLogCapture log;
    // Width and height 0 here come out as 256 x 256, which the log line reports as both the
    // requested and the real size.
    ASSERT_EQ(S_OK, target.Init(Device(), true, 0, 0, false));
    EXPECT_NE(std::string::npos,
              log.Text().find(" RenderToTexture: Creating render target 256 x 256 x D3DFMT_X8R8G8B8... real params "
                                  "256 x 256\n"))
        << "width and height 0 take the back buffer's size";
    EXPECT_EQ(256u, target.GetWidth());
    // Set before DrawInto so BeginRender's clear uses it; with red 0, green 0 and blue 1, the
    // untouched texel (100, 100) reads 0x0000FF.
    target.SetClearColour(0.0f, 0.0f, 1.0f, 1.0f);
    // 0xFFFF0000 is opaque red in D3DCOLOR's ARGB layout, so it reads back as 0xFF0000 at (3, 3).
    DrawInto(target, 0xFFFF0000);

    const CTestImage image = Read(target.GetTexture());
    ASSERT_FALSE(image.IsEmpty());
    EXPECT_EQ(0xFF0000u, image.Pixel(3, 3) & 0xFFFFFF);
    EXPECT_EQ(0x0000FFu, image.Pixel(100, 100) & 0xFFFFFF) << "begin clears to the clear colour";

    ComRef<IDirect3DSurface9> after;
    D3DVIEWPORT9 viewportAfter = {};
    Device()->GetRenderTarget(0, &after);
    Device()->GetViewport(&viewportAfter);
    // Raw pointers are compared, so equality means the very surface from before was bound again
    // and not a copy.
    EXPECT_EQ(backBuffer.Get(), after.Get());
    EXPECT_EQ(8u, viewportAfter.X);
    EXPECT_EQ(60u, viewportAfter.Height);
}

TEST_F(RenderToTexture, SizesFollowTheDevice)
{
    D3DCAPS9 caps;
    Device()->GetDeviceCaps(&caps);
    // The table assumes a device that takes any texture size; the rounding path is covered by
    // PowerOfTwoDevice below.
    ASSERT_FALSE(caps.TextureCaps & D3DPTEXTURECAPS_POW2) << "this device takes any size";
    struct Case
    {
        uint32_t width, height;
        bool allowNonPow2;
        uint32_t realWidth, realHeight;
        bool nonPow2;
        const char* logged;
    };
    // 600 x 300 with any size allowed keeps its size and is flagged and tagged NONPOW2CONDITIONAL;
    // 512 x 256 is already powers of two, so it is not flagged even when allowed; 600 x 300
    // without permission keeps its size on this device but is not flagged.
    const Case cases[] = {
        {600, 300, true, 600, 300, true, "(NONPOW2CONDITIONAL) 600 x 300 x D3DFMT_X8R8G8B8... real params 600 x 300\n"},
        {512, 256, true, 512, 256, false, "render target 512 x 256 x D3DFMT_X8R8G8B8... real params 512 x 256\n"},
        {600, 300, false, 600, 300, false, "render target 600 x 300 x D3DFMT_X8R8G8B8... real params 600 x 300\n"},
    };
    for (const Case& t : cases)
    {
        // All rows run in one test, so failures are labelled with the row's size.
        SCOPED_TRACE(testing::Message() << t.width << " x " << t.height << (t.allowNonPow2 ? " any size" : ""));
        CRenderToTexture target;
        // A fresh capture for each row, so find only sees this row's Init.
        const CLogCapture log;
        ASSERT_EQ(S_OK, target.Init(Device(), false, t.width, t.height, t.allowNonPow2));
        EXPECT_EQ(t.realWidth, target.GetWidth());
        EXPECT_EQ(t.realHeight, target.GetHeight());
        EXPECT_EQ(t.nonPow2, target.IsNonPow2());
        EXPECT_NE(std::string::npos, log.Text().find(t.logged)) << log.Text();
    }
}

// The real device, except that it requires power-of-two textures and, when asked, returns the first
// texture a few texels wider than requested.
class PowerOfTwoDevice : public CRecordingDevice
{
public:
    // Holds the fixture's device without adding a reference, so this wrapper must not outlive it.
    explicit PowerOfTwoDevice(IDirect3DDevice9* real) : m_pReal(real) {}
    // One-shot switch: CreateTexture clears it on first use, so only the next texture comes back 8
    // texels wider.
    bool m_bWidenFirst = false;

    HRESULT STDMETHODCALLTYPE GetDeviceCaps(D3DCAPS9* caps) override
    {
        const HRESULT hr = m_pReal->GetDeviceCaps(caps);
        // Adds the power-of-two requirement on top of the real caps, so CRenderToTexture rounds
        // while the real device still accepts the rounded size.
        caps->TextureCaps |= D3DPTEXTURECAPS_POW2;
        return hr;
    }
    HRESULT STDMETHODCALLTYPE CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, IDirect3DTexture9** texture, HANDLE* shared) override
    {
        // The base class is called with the size as asked, before any widening; its return value
        // is ignored and the caller gets the real device's result.
        CRecordingDevice::CreateTexture(width, height, levels, usage, format, pool, texture, shared);
        if (m_bWidenFirst)
        {
            m_bWidenFirst = false;
            width += 8;
        }
        return m_pReal->CreateTexture(width, height, levels, usage, format, pool, texture, shared);
    }
    // The remaining overrides forward straight to the real device, so only caps and texture
    // creation differ from it.
    HRESULT STDMETHODCALLTYPE GetDirect3D(IDirect3D9** d3d) override { return m_pReal->GetDirect3D(d3d); }
    HRESULT STDMETHODCALLTYPE GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* p) override
    {
        return m_pReal->GetCreationParameters(p);
    }
    HRESULT STDMETHODCALLTYPE GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) override
    {
        return m_pReal->GetDisplayMode(swapChain, mode);
    }
    HRESULT STDMETHODCALLTYPE GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override
    {
        return m_pReal->GetRenderTarget(index, surface);
    }
    HRESULT STDMETHODCALLTYPE GetDepthStencilSurface(IDirect3DSurface9** surface) override
    {
        return m_pReal->GetDepthStencilSurface(surface);
    }

private:
    IDirect3DDevice9* m_pReal;
};

TEST_F(RenderToTexture, RoundsToPowersOfTwoWhereTheDeviceNeedsThem)
{
    PowerOfTwoDevice device(Device());
    {
        CRenderToTexture target;
        // The expected sizes match rounding to the nearest power of two: 600 is 88 from 512 and
        // 424 from 1024, and 300 is 44 from 256.
        ASSERT_EQ(S_OK, target.Init(&device, false, 600, 300, true));
        EXPECT_EQ(512u, target.GetWidth());
        EXPECT_EQ(256u, target.GetHeight());
        EXPECT_FALSE(target.IsNonPow2());
    }
    {
        // A texture of neither the requested nor the rounded size is made again at the rounded size.
        device.m_bWidenFirst = true;
        CRenderToTexture target;
        const CLogCapture log;
        // 1536 lies exactly halfway between 1024 and 2048 and is expected to become 2048, while
        // 1400 goes to 1024; the widened first texture forces the logged adjustment and a second
        // creation.
        ASSERT_EQ(S_OK, target.Init(&device, false, 1536, 1400, false));
        EXPECT_EQ(2048u, target.GetWidth());
        EXPECT_EQ(1024u, target.GetHeight());
        EXPECT_NE(std::string::npos, log.Text().find(" RenderToTexture:  adjusting params to 2048 x 1024 x "
                                                         "D3DFMT_X8R8G8B8... real params 2048 x 1024\n"))
            << log.Text();
    }
}

TEST_F(RenderToTexture, TargetsOfOneSizeShareTheirDepthSurface)
{
    // The static cache may still hold entries from earlier tests, so later counts are taken
    // relative to this one.
    const size_t cachedBefore = CRenderToTexture::GetCachedDepthSurfaceCount();
    auto first = std::make_unique<CRenderToTexture>();
    auto second = std::make_unique<CRenderToTexture>();
    CRenderToTexture other;
    CLogCapture log;
    // Two 128 x 128 targets and one 64 x 64: only the second Init should hit the cache, which
    // leaves two new entries, one for each size.
    ASSERT_EQ(S_OK, first->Init(Device(), true, 128, 128, false));
    ASSERT_EQ(S_OK, second->Init(Device(), true, 128, 128, false));
    ASSERT_EQ(S_OK, other.Init(Device(), true, 64, 64, false));
    EXPECT_EQ(1u, log.Count("found in cache\n"));
    EXPECT_EQ(first->GetDepthSurface(), second->GetDepthSurface());
    EXPECT_NE(first->GetDepthSurface(), other.GetDepthSurface());
    EXPECT_EQ(cachedBefore + 2, CRenderToTexture::GetCachedDepthSurfaceCount());
    // Drawing through the second target shows that the shared depth surface works for a target
    // that did not create it.
    DrawInto(*second, 0xFF00FF00);

    // The cache never hands out a surface that no render target holds any more.
    first.reset();
    EXPECT_EQ(cachedBefore + 2, CRenderToTexture::GetCachedDepthSurfaceCount()) << "the second still holds it";
    second.reset();
    // The 128 x 128 entry leaves only when its last holder goes; the 64 x 64 entry stays with
    // other, so the count is one above the start.
    EXPECT_EQ(cachedBefore + 1, CRenderToTexture::GetCachedDepthSurfaceCount());
    CRenderToTexture third;
    // Assigning a fresh capture restarts the text, so the count below sees only third's Init.
    log = CLogCapture();
    ASSERT_EQ(S_OK, third.Init(Device(), true, 128, 128, false));
    EXPECT_EQ(0u, log.Count("found in cache\n"));
    DrawInto(third, 0xFF00FF00);
    // Reading 0x00FF00 shows that the depth surface made again for third works with its texture.
    EXPECT_EQ(0xFF00u, Read(third.GetTexture()).Pixel(3, 3) & 0xFFFFFF);
}

TEST_F(RenderToTexture, EverythingComesBackAfterADeviceReset)
{
    CRenderToTexture first;
    CRenderToTexture second;
    ASSERT_EQ(S_OK, first.Init(Device(), true, 128, 128, false));
    ASSERT_EQ(S_OK, second.Init(Device(), true, 128, 128, false));
    D3DPRESENT_PARAMETERS parameters = TestDevice().GetPresentParameters();
    ASSERT_TRUE(CDeviceManager::GetInstance()->ResetDevice(&parameters))
        << "textures or depth surfaces left alive make the reset fail";
    // The cache is expected to be empty after a reset, not just free of this test's entries.
    EXPECT_EQ(0u, CRenderToTexture::GetCachedDepthSurfaceCount());

    const CLogCapture log;
    // No new Init is called: BeginRender is expected to rebuild what the reset released, and the
    // second target is then expected to share the rebuilt depth surface.
    DrawInto(first, 0xFFFFFF00);
    DrawInto(second, 0xFF00FFFF);
    EXPECT_EQ(1u, log.Count("found in cache\n")) << "the first request makes a new one, shared again";
    EXPECT_EQ(first.GetDepthSurface(), second.GetDepthSurface());
    EXPECT_EQ(0xFFFF00u, Read(first.GetTexture()).Pixel(3, 3) & 0xFFFFFF);
    EXPECT_EQ(0x00FFFFu, Read(second.GetTexture()).Pixel(3, 3) & 0xFFFFFF);
}

TEST_F(RenderToTexture, AResetBetweenBeginAndEndStillSucceeds)
{
    CRenderToTexture target;
    ASSERT_EQ(S_OK, target.Init(Device(), true, 64, 64, false));
    ASSERT_EQ(S_OK, target.BeginRender());
    // A drawing routine that bailed out before EndRender leaves the caller's surfaces saved.
    D3DPRESENT_PARAMETERS parameters = TestDevice().GetPresentParameters();
    ASSERT_TRUE(CDeviceManager::GetInstance()->ResetDevice(&parameters))
        << "the saved back buffer and depth surface must be given up with the target's own";
    // A full Begin and End pair on the reset target must work even though the earlier BeginRender
    // was never closed.
    DrawInto(target, 0xFF00FF00);
    EXPECT_EQ(0x00FF00u, Read(target.GetTexture()).Pixel(3, 3) & 0xFFFFFF);
}

TEST_F(RenderToTexture, CopiesHoldTheirOwnReferences)
{
    auto original = std::make_unique<CRenderToTexture>();
    ASSERT_EQ(S_OK, original->Init(Device(), true, 64, 64, false));
    DrawInto(*original, 0xFFFF00FF);
    // The copy refers to the same texture object, and its own reference keeps that texture alive
    // once original is destroyed.
    CRenderToTexture copy(*original);
    EXPECT_EQ(original->GetTexture(), copy.GetTexture());
    // Destroying through unique_ptr runs the original's destructor before the copy is read.
    original.reset();
    ASSERT_EQ(0xFF00FFu, Read(copy.GetTexture()).Pixel(3, 3) & 0xFFFFFF) << "still alive after the original";
    DrawInto(copy, 0xFF123456);
    EXPECT_EQ(0x123456u, Read(copy.GetTexture()).Pixel(3, 3) & 0xFFFFFF);

    // The copy took over the registration: a reset still succeeds.
    D3DPRESENT_PARAMETERS parameters = TestDevice().GetPresentParameters();
    EXPECT_TRUE(CDeviceManager::GetInstance()->ResetDevice(&parameters));
}

TEST_F(RenderToTexture, FailedInitRefusesToRender)
{
    CRenderToTexture target;
    // A null device makes Init fail, and every later call then returns E_FAIL; BeginRender also
    // logs an error line naming the source file.
    EXPECT_EQ(E_FAIL, target.Init(nullptr, false, 64, 64, false));
    const CLogCapture log;
    EXPECT_EQ(E_FAIL, target.BeginRender());
    EXPECT_TRUE(log.Contains("Error in Corvane\\src\\Graphics\\RenderToTexture, line 368\n"));
    EXPECT_EQ(E_FAIL, target.EndRender());
    EXPECT_EQ(E_FAIL, target.Clear());
}
} // namespace
