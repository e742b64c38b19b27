// Textured screen rectangles: the quad's corners, the blending the caller asks for, and that every
// state the drawing changed is put back.
#include "Engine/Graphics/DXUtil.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Utils/ComRef.h"
#include "RecordingDevice.h"
#include "ScopedManagerDevice.h"
#include "TestDevice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace
{
// A copy of the 28-byte screen vertex layout, so the test can read the drawn vertices field by
// field.
struct SVertex
{
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};

// Keeps the vertices of the last DrawPrimitiveUP.
class CVertexDevice : public CRecordingDevice
{
public:
    HRESULT STDMETHODCALLTYPE DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* pData, UINT stride) override
    {
        // Only a stride equal to this layout is copied; otherwise the previous vertices stay.
        if (pData && stride == sizeof(SVertex))
        {
            // count × 3 vertices, as for a triangle list of count triangles, so two triangles give
            // six.
            m_Vertices.resize(count * 3);
            std::memcpy(m_Vertices.data(), pData, m_Vertices.size() * sizeof(SVertex));
        }
        // The call is still forwarded, so it is recorded like any other.
        return CRecordingDevice::DrawPrimitiveUP(type, count, pData, stride);
    }

    std::vector<SVertex> m_Vertices;
};

class TexturedRectCalls : public ::testing::Test
{
protected:
    // Declaration order matters: the device is built before the scope that takes its address, and
    // the scope is destroyed first.
    CVertexDevice m_Device;
    const CScopedManagerDevice m_Scope{&m_Device};
    CDeviceManager* const m_pManager = m_Scope.Manager();
};

// Every render, texture-stage and sampler state the cache holds, in one list.
std::vector<DWORD> CachedStates(const CDeviceManager& manager)
{
    std::vector<DWORD> states;
    for (DWORD state = 0; state < CDeviceManager::kRenderStateCount; ++state)
        states.push_back(manager.GetRenderState(static_cast<D3DRENDERSTATETYPE>(state)));
    for (DWORD stage = 0; stage < CDeviceManager::kTextureStageCount; ++stage)
        for (DWORD type = 0; type < CDeviceManager::kTextureStageStateCount; ++type)
            states.push_back(manager.GetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(type)));
    for (DWORD sampler = 0; sampler < CDeviceManager::kSamplerCount; ++sampler)
        for (DWORD type = 0; type < CDeviceManager::kSamplerStateCount; ++type)
            states.push_back(manager.GetSamplerState(sampler, static_cast<D3DSAMPLERSTATETYPE>(type)));
    return states;
}
}

TEST_F(TexturedRectCalls, QuadCoversTheRectangleAtPixelCentres)
{
    // With left 10, top 20, right 110, bottom 70, the corners are expected half a pixel up and
    // left: 9.5 to 109.5 across and 19.5 to 69.5 down.
    const RECT rect = {10, 20, 110, 70};
    // No texture and blending off; only the geometry and vertex colour are checked.
    DXUtil::DrawTexturedRect(&m_Device, rect, nullptr, 255, D3DBLEND_ONE, D3DBLEND_ZERO, false, 0xFF112233);

    ASSERT_EQ(6u, m_Device.m_Vertices.size());
    struct SCorner
    {
        float x, y, u, v;
    };
    // Top-left, top-right, bottom-right, then top-left, bottom-right, bottom-left.
    const SCorner expected[6] = {{9.5f, 19.5f, 0, 0},   {109.5f, 19.5f, 1, 0}, {109.5f, 69.5f, 1, 1},
                                 {9.5f, 19.5f, 0, 0},   {109.5f, 69.5f, 1, 1}, {9.5f, 69.5f, 0, 1}};
    for (size_t i = 0; i < 6; ++i)
    {
        const SVertex& vertex = m_Device.m_Vertices[i];
        EXPECT_EQ(expected[i].x, vertex.x) << i;
        EXPECT_EQ(expected[i].y, vertex.y) << i;
        EXPECT_EQ(expected[i].u, vertex.u) << i;
        EXPECT_EQ(expected[i].v, vertex.v) << i;
        EXPECT_EQ(0.0f, vertex.z);
        EXPECT_EQ(1.0f, vertex.rhw);
        EXPECT_EQ(0xFF112233u, vertex.color);
    }
    const std::vector<SDeviceCall> fvf = m_Device.GetCallsOf("SetFVF");
    // Exactly one SetFVF call per draw, with the position, colour and single texture coordinate
    // layout.
    ASSERT_EQ(1u, fvf.size());
    EXPECT_EQ(static_cast<uint64_t>(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1), fvf[0].Args[0]);
}

TEST_F(TexturedRectCalls, StatesChangedForTheDrawArePutBack)
{
    m_pManager->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    // A snapshot of every cached state, and of the push level, taken before any draw.
    const std::vector<DWORD> before = CachedStates(*m_pManager);
    const uint32_t level = m_pManager->GetStateLevel();
    const RECT rect = {0, 0, 8, 8};

    struct SCase
    {
        D3DBLEND eSource;
        D3DBLEND eDestination;
        DWORD uFactor;
    };
    // Alpha 0x40 goes in the top byte, and the multiply case adds the 0x7F grey in the colour
    // bytes.
    const SCase cases[] = {{D3DBLEND_DESTCOLOR, D3DBLEND_SRCCOLOR, 0x407F7F7F}, {D3DBLEND_SRCALPHA, D3DBLEND_ONE, 0x40000000}};
    for (const SCase& c : cases)
    {
        // Cleared so the search below sees only this draw's calls.
        m_Device.ClearCalls();
        DXUtil::DrawTexturedRect(&m_Device, rect, nullptr, 0x40, c.eSource, c.eDestination, true, 0xFFFFFFFF);
        // After PopStates the whole cache equals the snapshot, for both stage setups.
        EXPECT_EQ(before, CachedStates(*m_pManager)) << c.eSource;
        EXPECT_EQ(level, m_pManager->GetStateLevel());
        // The factor was set for the draw and restored after it.
        const std::vector<SDeviceCall> factor = m_Device.GetCallsOf("SetRenderState");
        bool found = false;
        for (const SDeviceCall& call : factor)
            found |= call.Args[0] == D3DRS_TEXTUREFACTOR && call.Args[1] == c.uFactor;
        EXPECT_TRUE(found) << c.eSource;
    }
}

namespace
{
// Draws into the real back buffer over a cleared background.
class TexturedRectPixels : public CTestDeviceFixture
{
protected:
    // An 8 × 8 D3DFMT_A8R8G8B8 texture in the managed pool with every texel set to the same 32-bit
    // ARGB value, or null if creation fails.
    ComRef<IDirect3DTexture9> SolidTexture(D3DCOLOR color)
    {
        ComRef<IDirect3DTexture9> pTexture;
        if (FAILED(Device()->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &pTexture, nullptr)))
            return nullptr;
        D3DLOCKED_RECT locked;
        pTexture->LockRect(0, &locked, nullptr, 0);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] = color;
        pTexture->UnlockRect(0);
        return pTexture;
    }

    CTestImage DrawOver(D3DCOLOR background, D3DCOLOR texel, DWORD alpha, D3DBLEND source, D3DBLEND destination,
                        bool blending)
    {
        const ComRef<IDirect3DTexture9> texture = SolidTexture(texel);
        // The target is cleared to the background, so any pixel the draw leaves shows that colour
        // exactly.
        Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, background, 1.0f, 0);
        Device()->BeginScene();
        // Covers pixels 64 to 191 of the back buffer in both directions.
        const RECT rect = {64, 64, 192, 192};
        DXUtil::DrawTexturedRect(Device(), rect, texture.Get(), alpha, source, destination, blending, 0xFFFFFFFF);
        Device()->EndScene();
        // Unbinding drops the device's reference before the texture is released on return.
        Device()->SetTexture(0, nullptr);
        return TestDevice().ReadBackBuffer();
    }
};

bool ColorNear(uint32_t expected, uint32_t actual, int tolerance)
{
    // Compares the low three bytes (blue, green and red of an ARGB value), each within the
    // tolerance; alpha in the top byte is ignored.
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int>((expected >> shift) & 0xFF) - static_cast<int>((actual >> shift) & 0xFF)) >
            tolerance)
            return false;
    return true;
}
}

TEST_F(TexturedRectPixels, BlendingAsAsked)
{
    struct SCase
    {
        const char* pName;
        D3DCOLOR uBackground;
        D3DCOLOR uTexel;
        DWORD uAlpha;
        D3DBLEND eSource;
        D3DBLEND eDestination;
        bool bBlending;
        uint32_t uExpected;
    };
    // Worked values: half texture alpha gives red 0xC0 × 0.5 = 0x60 and blue 0xC0 × 0.5 = 0x60;
    // additive sums 0x40 + 0x40, 0x20 + 0x40 and 0x00 + 0x40 to give 0x806040; with blending off,
    // the texture colour replaces the background whatever its alpha; multiply at full alpha over
    // grey 0x80 gives 2 × 0x80 × source / 255, about the source itself, with 0xFF clamped.
    const SCase cases[] = {
        {"opaque", 0xFF202020, 0xFF00C000, 255, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, true, 0x00C000},
        {"half texture alpha", 0xFF0000C0, 0x80C00000, 255, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, true, 0x600060},
        {"half rect alpha", 0xFF0000C0, 0xFFC00000, 128, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, true, 0x600060},
        {"additive", 0xFF404040, 0xFF402000, 255, D3DBLEND_SRCALPHA, D3DBLEND_ONE, true, 0x806040},
        {"blending off", 0xFF0000C0, 0x10C00000, 16, D3DBLEND_SRCALPHA, D3DBLEND_ONE, false, 0xC00000},
        {"multiply, alpha 0", 0xFF806040, 0xFF00FF00, 0, D3DBLEND_DESTCOLOR, D3DBLEND_SRCCOLOR, true, 0x806040},
        {"multiply, full", 0xFF808080, 0xFF40FF80, 255, D3DBLEND_DESTCOLOR, D3DBLEND_SRCCOLOR, true, 0x40FF80},
    };
    for (const SCase& c : cases)
    {
        const CTestImage image = DrawOver(c.uBackground, c.uTexel, c.uAlpha, c.eSource, c.eDestination, c.bBlending);
        ASSERT_FALSE(image.IsEmpty()) << c.pName;
        // A tolerance of 3 per channel allows for rounding in the blend.
        EXPECT_TRUE(ColorNear(c.uExpected, image.Pixel(128, 128), 3))
            << c.pName << ": " << std::hex << image.Pixel(128, 128);
        EXPECT_EQ(c.uBackground & 0xFFFFFF, image.Pixel(20, 20) & 0xFFFFFF) << c.pName << ": outside the rectangle";
        // Pixel (64, 64) is covered because the half-pixel shift puts the left and top edges
        // exactly on pixel boundaries.
        EXPECT_TRUE(ColorNear(c.uExpected, image.Pixel(64, 64), 3)) << c.pName << ": first pixel covered";
        // Pixel (192, 192) is not covered, so the right and bottom edges are exclusive.
        EXPECT_EQ(c.uBackground & 0xFFFFFF, image.Pixel(192, 192) & 0xFFFFFF) << c.pName << ": right and bottom open";
    }
}

TEST_F(TexturedRectPixels, AlphaVariantChoosesTheBlend)
{
    // Alpha 0x80 (about 0.5) on a grey of 0x40.
    const ComRef<IDirect3DTexture9> texture = SolidTexture(0x80404040);
    IDirect3DTexture9* const pTexture = texture.Get();
    const RECT rect = {0, 0, 256, 256};
    struct SCase
    {
        bool bAdditive;
        uint32_t uExpected;
    };
    // Inverse alpha gives 0x40 × 0.5 + 0x40 × 0.5 = 0x40; additive gives 0x40 × 0.5 + 0x40 = 0x60.
    const SCase cases[] = {{false, 0x404040}, {true, 0x606060}};
    for (const SCase& c : cases)
    {
        Device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF404040, 1.0f, 0);
        Device()->BeginScene();
        DXUtil::DrawTexturedRectAlpha(Device(), rect, pTexture, 255, c.bAdditive, true, 0xFFFFFFFF);
        Device()->EndScene();
        const CTestImage image = TestDevice().ReadBackBuffer();
        ASSERT_FALSE(image.IsEmpty());
        EXPECT_TRUE(ColorNear(c.uExpected, image.Pixel(100, 100), 3)) << c.bAdditive << std::hex << image.Pixel(100, 100);
    }
    // Unbound before the texture's last reference goes at the end of the test.
    Device()->SetTexture(0, nullptr);
}
