/*
 * Tests format selection against a fake Direct3D object, the masks GetPixelFormatInfo derives from
 * the format table, and the in-place alpha rewriting and diffuse combining on textures of the
 * fixture's device. Before each selector call, a refreshing check points the kept format-check
 * state at the freshly configured fake. The alpha fixture creates managed textures and stores them
 * until teardown. It fills or reads level texels row by row through a locked rectangle, repeating
 * the given pattern across the level.
 */
#include "Engine/Graphics/TextureFormat.h"
#include "Engine/Utils/ComRef.h"

#include "FakeDirect3D.h"
#include "LogCapture.h"
#include "RecordingDevice.h"
#include "TestDevice.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

namespace
{
// A device on that Direct3D object whose display runs in the desktop format.
class CFormatDevice : public CRecordingDevice
{
public:
    explicit CFormatDevice(CFakeDirect3D& direct3D) : m_Direct3D(direct3D) {}

    // Hands out the shared fake, which a refresh of the format check then keeps.
    HRESULT STDMETHODCALLTYPE GetDirect3D(IDirect3D9** direct3D) override
    {
        *direct3D = &m_Direct3D;
        return S_OK;
    }
    // Forwards to the fake's adapter 0, so the selector's choice of list follows the desktop set
    // through FakeDirect3D.
    HRESULT STDMETHODCALLTYPE GetDisplayMode(UINT, D3DDISPLAYMODE* mode) override
    {
        return m_Direct3D.GetAdapterDisplayMode(0, mode);
    }

private:
    CFakeDirect3D& m_Direct3D;
};

// The format check keeps the Direct3D object of its last refresh until the next one, which may come
// in a later test: the fake lives as long as the program.
// One adapter whose desktop runs in the given format and which supports exactly the given texture
// formats.
CFakeDirect3D& FakeDirect3D(D3DFORMAT desktop, std::set<D3DFORMAT> supported)
{
    // One static fake shared by every test; the adapter is added on the first call and later calls
    // only reconfigure it.
    static CFakeDirect3D direct3D;
    if (direct3D.GetAdapterCount() == 0)
        direct3D.AddAdapter("Display", "\\\\.\\DISPLAY1");
    CFakeAdapter& adapter = direct3D.Adapter(0);
    adapter.Desktop.Format = desktop;
    adapter.TextureFormats = std::move(supported);
    return direct3D;
}

using Selector = D3DFORMAT (*)(IDirect3DDevice9*);

// One selector call: the desktop format, the formats the fake supports, and the format expected
// back.
struct SSelectionCase
{
    const char* pWhat;
    Selector pSelect;
    D3DFORMAT Desktop;
    std::set<D3DFORMAT> Supported;
    D3DFORMAT Expected;
};

TEST(TextureFormatSelection, FirstSupportedFormatOfTheDesktopsList)
{
    // Traced through the lists: with A8R8G8B8 missing on a 32-bit desktop, the alpha list falls to
    // A8R8G8B8's successor A8R3G3B2. The 16-bit opaque list lacks R8G8B8, so after X8R8G8B8 and
    // R5G6B5 fail, X1R5G5B5 is first. The 32-bit light-map list holds only A8R8G8B8 and X8R8G8B8,
    // so 16-bit support gives D3DFMT_UNKNOWN.
    const SSelectionCase cases[] = {
        {"alpha, 16-bit desktop", SelectAlphaTextureFormat, D3DFMT_R5G6B5,
         {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4}, D3DFMT_A4R4G4B4},
        {"alpha, 32-bit desktop", SelectAlphaTextureFormat, D3DFMT_X8R8G8B8,
         {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4}, D3DFMT_A8R8G8B8},
        {"alpha, 32-bit desktop without A8R8G8B8", SelectAlphaTextureFormat, D3DFMT_X8R8G8B8,
         {D3DFMT_A4R4G4B4, D3DFMT_A8R3G3B2}, D3DFMT_A8R3G3B2},
        {"diffuse alpha never A8R8G8B8 on a 16-bit desktop", SelectDiffuseAlphaTextureFormat, D3DFMT_R5G6B5,
         {D3DFMT_A8R8G8B8}, D3DFMT_UNKNOWN},
        {"diffuse alpha, 16-bit desktop", SelectDiffuseAlphaTextureFormat, D3DFMT_R5G6B5,
         {D3DFMT_A8R8G8B8, D3DFMT_A8R3G3B2}, D3DFMT_A8R3G3B2},
        {"diffuse alpha, 32-bit desktop", SelectDiffuseAlphaTextureFormat, D3DFMT_X8R8G8B8,
         {D3DFMT_A4R4G4B4, D3DFMT_A8R3G3B2}, D3DFMT_A4R4G4B4},
        {"opaque, 32-bit desktop", SelectOpaqueTextureFormat, D3DFMT_X8R8G8B8,
         {D3DFMT_R8G8B8, D3DFMT_R5G6B5}, D3DFMT_R8G8B8},
        {"opaque, 16-bit desktop skips R8G8B8", SelectOpaqueTextureFormat, D3DFMT_R5G6B5,
         {D3DFMT_R8G8B8, D3DFMT_X1R5G5B5}, D3DFMT_X1R5G5B5},
        {"opaque, nothing supported", SelectOpaqueTextureFormat, D3DFMT_X8R8G8B8, {}, D3DFMT_UNKNOWN},
        {"light map, 32-bit desktop falls back to X8R8G8B8", SelectLightMapTextureFormat, D3DFMT_X8R8G8B8,
         {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}, D3DFMT_X8R8G8B8},
        {"light map, 32-bit desktop never 16-bit", SelectLightMapTextureFormat, D3DFMT_X8R8G8B8,
         {D3DFMT_A4R4G4B4, D3DFMT_R5G6B5}, D3DFMT_UNKNOWN},
        {"light map, 16-bit desktop", SelectLightMapTextureFormat, D3DFMT_R5G6B5,
         {D3DFMT_R5G6B5, D3DFMT_X1R5G5B5}, D3DFMT_R5G6B5},
    };
    for (const SSelectionCase& c : cases)
    {
        CFormatDevice device(FakeDirect3D(c.Desktop, c.Supported));
        // The check keeps the Direct3D object of its first use; a refresh points it at this one.
        IsTextureFormatSupported(&device, D3DFMT_UNKNOWN, true);
        EXPECT_EQ(c.Expected, c.pSelect(&device)) << c.pWhat;
    }
}

TEST(TextureFormatSelection, KeptDisplayModeIsAskedAgainOnlyOnRefresh)
{
    CFakeDirect3D& direct3D = FakeDirect3D(D3DFMT_X8R8G8B8, {D3DFMT_A8R8G8B8});
    CFormatDevice device(direct3D);
    EXPECT_TRUE(IsTextureFormatSupported(&device, D3DFMT_A8R8G8B8, true));
    // Only the fake changes here; the state keeps X8R8G8B8 until a check with refresh reads the
    // mode again.
    direct3D.Adapter(0).Desktop.Format = D3DFMT_R5G6B5;
    EXPECT_FALSE(IsTextureFormatSupported(&device, D3DFMT_A8R8G8B8, false)) << "checked against the kept mode";
    EXPECT_TRUE(IsTextureFormatSupported(&device, D3DFMT_A8R8G8B8, true));
}

TEST(TextureFormatInfo, DescribesTheTableFormatsOnly)
{
    const PixelFormatInfo x8 = GetPixelFormatInfo(D3DFMT_X8R8G8B8);
    EXPECT_EQ(32u, x8.uBits);
    EXPECT_EQ(0xFF000000u, x8.uAlphaMask) << "the unused byte takes alpha";
    const PixelFormatInfo a8r3g3b2 = GetPixelFormatInfo(D3DFMT_A8R3G3B2);
    // Alpha is 8 bits at shift 8, giving 0xFF00; red is 3 bits at shift 5, giving 0xE0.
    EXPECT_EQ(0xFF00u, a8r3g3b2.uAlphaMask);
    EXPECT_EQ(0xE0u, a8r3g3b2.uRedMask);
    EXPECT_EQ(5u, a8r3g3b2.uRedShift);
    // Neither format has an alpha-processing layout in the table, so the info comes back zeroed.
    EXPECT_EQ(0u, GetPixelFormatInfo(D3DFMT_A1R5G5B5).uBits);
    EXPECT_EQ(0u, GetPixelFormatInfo(D3DFMT_DXT1).uBits);
}

class AlphaFromColor : public CTestDeviceFixture
{
protected:
    // Returns null when the device cannot create the format; otherwise the texture is stored in
    // m_Textures, which TearDown clears.
    IDirect3DTexture9* MakeTexture(D3DFORMAT format, uint32_t size = 4, uint32_t levels = 1)
    {
        ComRef<IDirect3DTexture9> texture;
        if (FAILED(Device()->CreateTexture(size, size, levels, 0, format, D3DPOOL_MANAGED, &texture, nullptr)))
            return nullptr;
        m_Textures.push_back(texture);
        return texture.Get();
    }

    // Writes the texels of level 0 row by row.
    template <typename Texel>
    void Fill(IDirect3DTexture9* texture, const std::vector<Texel>& texels, uint32_t level = 0)
    {
        D3DSURFACE_DESC desc;
        texture->GetLevelDesc(level, &desc);
        D3DLOCKED_RECT locked;
        // A fatal assertion here ends only this helper, not the test.
        ASSERT_EQ(S_OK, texture->LockRect(level, &locked, nullptr, 0));
        // Texel i goes to row i / width and column i % width, stepped by pitch; the pattern
        // repeats, so one texel fills the whole level.
        for (uint32_t i = 0; i < desc.Width * desc.Height; ++i)
            reinterpret_cast<Texel*>(static_cast<uint8_t*>(locked.pBits) + (i / desc.Width) * locked.Pitch)[i % desc.Width] =
                texels[i % texels.size()];
        texture->UnlockRect(level);
    }

    template <typename Texel>
    std::vector<Texel> Read(IDirect3DTexture9* texture, uint32_t level = 0)
    {
        D3DSURFACE_DESC desc;
        texture->GetLevelDesc(level, &desc);
        D3DLOCKED_RECT locked;
        std::vector<Texel> texels;
        // A failed lock gives an empty vector.
        if (FAILED(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY)))
            return texels;
        for (uint32_t i = 0; i < desc.Width * desc.Height; ++i)
            texels.push_back(reinterpret_cast<const Texel*>(static_cast<const uint8_t*>(locked.pBits) +
                                                            (i / desc.Width) * locked.Pitch)[i % desc.Width]);
        texture->UnlockRect(level);
        return texels;
    }

    void TearDown() override
    {
        // Textures are released before the base fixture's teardown runs.
        m_Textures.clear();
        CTestDeviceFixture::TearDown();
    }

private:
    std::vector<ComRef<IDirect3DTexture9>> m_Textures;
};

TEST_F(AlphaFromColor, MeanOfTheRawColourFields)
{
    IDirect3DTexture9* texture = MakeTexture(D3DFMT_A8R8G8B8, 4, 2);
    ASSERT_NE(nullptr, texture);
    // 4×4 level, pattern repeating: (30, 60, 90) averages 60 = 0x3C, (3, 4, 5) gives 4, all 255
    // gives 255 and all zero gives 0, each replacing the old alpha.
    Fill<uint32_t>(texture, {0xFF1E3C5A, 0x00030405, 0x80FFFFFF, 0x12000000});
    // Level 1 is 2×2 and holds the first colour again.
    Fill<uint32_t>(texture, {0x001E3C5A}, 1);
    MakeAlphaFromColor(texture, false);
    const std::vector<uint32_t> texels = Read<uint32_t>(texture);
    EXPECT_EQ(0x3C1E3C5Au, texels[0]) << "(30, 60, 90) gets alpha 60";
    EXPECT_EQ(0x04030405u, texels[1]);
    EXPECT_EQ(0xFFFFFFFFu, texels[2]);
    EXPECT_EQ(0x00000000u, texels[3]);
    EXPECT_EQ(0x3C1E3C5Au, Read<uint32_t>(texture, 1)[0]) << "every level";
}

TEST_F(AlphaFromColor, ThresholdMakesDarkTexelsTransparentAndTheRestOpaque)
{
    IDirect3DTexture9* texture = MakeTexture(D3DFMT_A8R8G8B8);
    ASSERT_NE(nullptr, texture);
    // Means 4, 5, 0 and 255.
    Fill<uint32_t>(texture, {0xFF040404, 0x00050505, 0x80000000, 0x00FFFFFF});
    // Below 5 becomes alpha 0 and 5 or above becomes 0xFF, whatever alpha was there before.
    MakeAlphaFromColor(texture, true);
    const std::vector<uint32_t> texels = Read<uint32_t>(texture);
    EXPECT_EQ(0x00040404u, texels[0]);
    EXPECT_EQ(0xFF050505u, texels[1]);
    EXPECT_EQ(0x00000000u, texels[2]);
    EXPECT_EQ(0xFFFFFFFFu, texels[3]);
}

TEST_F(AlphaFromColor, SixteenBitFormats)
{
    IDirect3DTexture9* a4 = MakeTexture(D3DFMT_A4R4G4B4);
    IDirect3DTexture9* r5g6b5 = MakeTexture(D3DFMT_R5G6B5);
    IDirect3DTexture9* x1 = MakeTexture(D3DFMT_X1R5G5B5);
    if (!a4 || !r5g6b5 || !x1)
        GTEST_SKIP() << "16-bit textures not available on this device";
    Fill<uint16_t>(a4, {0x0345});
    // 0x1234 has mean (2 + 17 + 20) / 3 = 13, above the threshold, yet with an alpha mask of zero
    // the texel is written back unchanged.
    Fill<uint16_t>(r5g6b5, {0x1234});
    Fill<uint16_t>(x1, {0x7FFF});
    const CLogCapture log;
    MakeAlphaFromColor(a4, false);
    MakeAlphaFromColor(r5g6b5, true);
    MakeAlphaFromColor(x1, true);
    EXPECT_EQ(0x4345, Read<uint16_t>(a4)[0]) << "colour fields (3, 4, 5) give alpha 4";
    EXPECT_EQ(0x1234, Read<uint16_t>(r5g6b5)[0]);
    EXPECT_EQ(0x7FFF, Read<uint16_t>(x1)[0]);
    EXPECT_EQ("", log.Text()) << "formats without alpha bits are no error";
}

TEST_F(AlphaFromColor, CompressedTextureIsLoggedAndLeftAlone)
{
    IDirect3DTexture9* texture = MakeTexture(D3DFMT_DXT1);
    if (!texture)
        GTEST_SKIP() << "DXT1 textures not available on this device";
    const CLogCapture log;
    // DXT1 has no alpha-processing layout, so the unknown-alpha-format error is logged before any
    // lock.
    MakeAlphaFromColor(texture, false);
    EXPECT_TRUE(log.Contains("Error in Corvane\\src\\Graphics\\TexMap, line 482\n")) << log.Text();
    // A null texture returns at once.
    MakeAlphaFromColor(nullptr, false);
}

TEST_F(AlphaFromColor, CombineKeepsAlphaAndTakesTheDiffuseColour)
{
    IDirect3DTexture9* alpha = MakeTexture(D3DFMT_A8R8G8B8);
    IDirect3DTexture9* diffuse = MakeTexture(D3DFMT_X8R8G8B8);
    IDirect3DTexture9* alpha4 = MakeTexture(D3DFMT_A4R4G4B4);
    ASSERT_TRUE(alpha && diffuse);
    Fill<uint32_t>(alpha, {0x80000000, 0x11223344});
    Fill<uint32_t>(diffuse, {0x00FF8000});
    // A8R8G8B8 and X8R8G8B8 give the same masks, so texels merge bit for bit: the alpha byte from
    // the alpha texture, the rest from the diffuse.
    CombineDiffuseAndAlpha("a", "d", alpha, diffuse);
    const std::vector<uint32_t> combined = Read<uint32_t>(alpha);
    EXPECT_EQ(0x80FF8000u, combined[0]);
    EXPECT_EQ(0x11FF8000u, combined[1]);
    if (!alpha4)
        return;
    Fill<uint16_t>(alpha4, {0xA000});
    // The layouts differ, so colours are rescaled: green 128 / 255 × 15 = 7.53 truncates to 7,
    // while alpha 0xA is kept.
    CombineDiffuseAndAlpha("a", "d", alpha4, diffuse);
    EXPECT_EQ(0xAF70, Read<uint16_t>(alpha4)[0]) << "255 and 128 of 255 become 15 and 7 of 15";
}

TEST_F(AlphaFromColor, CombineRefusesDifferentSizes)
{
    IDirect3DTexture9* alpha = MakeTexture(D3DFMT_A8R8G8B8, 4);
    IDirect3DTexture9* diffuse = MakeTexture(D3DFMT_A8R8G8B8, 8);
    ASSERT_TRUE(alpha && diffuse);
    Fill<uint32_t>(alpha, {0x80000000});
    const CLogCapture log;
    // A 4×4 level 0 against 8×8, so the size check logs both names and returns before locking.
    CombineDiffuseAndAlpha("leaf.png", "bark.jpg", alpha, diffuse);
    EXPECT_TRUE(log.Contains("Error: Diffuse and alpha surfaces has not equal size!\n"));
    EXPECT_TRUE(log.Contains("\tAlpha: leaf.png\n"));
    EXPECT_TRUE(log.Contains("\tDiffuse: bark.jpg\n"));
    EXPECT_EQ(0x80000000u, Read<uint32_t>(alpha)[0]);
}

TEST_F(AlphaFromColor, CombineRefusesFormatsOutsideTheTable)
{
    IDirect3DTexture9* plain = MakeTexture(D3DFMT_A8R8G8B8);
    IDirect3DTexture9* compressed = MakeTexture(D3DFMT_DXT5);
    if (!plain || !compressed)
        GTEST_SKIP() << "DXT5 textures not available on this device";
    Fill<uint32_t>(plain, {0x80102030});
    const CLogCapture log;
    // DXT5 as diffuse fails the diffuse format check, and as alpha it fails the alpha format
    // check; in neither call is the A8R8G8B8 texture written.
    CombineDiffuseAndAlpha("a", "d", plain, compressed);
    EXPECT_TRUE(log.Contains("Error in Corvane\\src\\Graphics\\TexMap, line 573\n")) << log.Text();
    CombineDiffuseAndAlpha("a", "d", compressed, plain);
    EXPECT_TRUE(log.Contains("Error in Corvane\\src\\Graphics\\TexMap, line 580\n")) << log.Text();
    EXPECT_EQ(0x80102030u, Read<uint32_t>(plain)[0]);
}
}  // namespace
