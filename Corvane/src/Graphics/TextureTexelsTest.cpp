/*
 * Checks the texel helpers against real Direct3D textures in the scratch pool: filling surfaces,
 * writing images and generated colours, deriving alpha from colour, and copying colour between
 * textures. Each result is verified by locking a surface and comparing the bytes of one texel. The
 * fixture creates textures and surface levels and keeps a ComRef to each in its vectors, so the
 * raw pointers it hands out stay valid until TearDown releases them ahead of the base fixture's
 * own teardown. Expected bytes are in memory order, so a D3DFMT_A8R8G8B8 texel reads blue, green,
 * red, alpha, and a 16-bit texel reads its low byte first.
 */
#include "Engine/Graphics/TexelColor.h"
#include "Engine/Graphics/TextureTexels.h"
#include "Engine/Utils/ComRef.h"
#include "Engine/Utils/Log.h"
#include "TexelRoundTrips.h"

#include "LogCapture.h"
#include "TestDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
class TextureTexels : public CTestDeviceFixture
{
protected:
    // Creates a square texture in D3DPOOL_SCRATCH, which the CPU can lock, and a levels value of 0
    // asks for the full mip chain. It returns nullptr on failure; otherwise the reference kept in
    // m_Textures keeps the texture alive after the local ComRef goes out of scope.
    IDirect3DTexture9* MakeTexture(uint32_t size, uint32_t levels, D3DFORMAT format)
    {
        ComRef<IDirect3DTexture9> texture;
        if (FAILED(Device()->CreateTexture(size, size, levels, 0, format, D3DPOOL_SCRATCH, &texture, nullptr)))
            return nullptr;
        m_Textures.push_back(texture);
        return texture.Get();
    }

    // The surface is kept in m_Surfaces so the returned pointer outlives the local ComRef; the
    // HRESULT of GetSurfaceLevel is not checked, so the level must exist.
    IDirect3DSurface9* Level(IDirect3DTexture9* texture, UINT level)
    {
        ComRef<IDirect3DSurface9> surface;
        texture->GetSurfaceLevel(level, &surface);
        m_Surfaces.push_back(surface);
        return surface.Get();
    }

    // The bytes of texel (x, y) of a surface.
    static std::vector<uint8_t> TexelBytes(IDirect3DSurface9* surface, uint32_t x, uint32_t y)
    {
        D3DSURFACE_DESC desc;
        surface->GetDesc(&desc);
        // Bytes per texel for the surface's format; the returned vector holds exactly this many
        // bytes.
        const uint32_t size = GetTexelSize(desc.Format);
        D3DLOCKED_RECT locked;
        // On a failed lock the vector is empty, which fails any comparison with expected bytes.
        if (FAILED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
            return {};
        // Rows are Pitch bytes apart, which can exceed width times texel size; for texel (5, 3) of
        // a 4-byte format the offset is 3 × Pitch + 20.
        const uint8_t* texel = static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch + x * size;
        std::vector<uint8_t> bytes(texel, texel + size);
        surface->UnlockRect();
        return bytes;
    }

    static void SetTexel(IDirect3DSurface9* surface, uint32_t x, uint32_t y, const D3DXCOLOR& colour)
    {
        D3DSURFACE_DESC desc;
        surface->GetDesc(&desc);
        D3DLOCKED_RECT locked;
        ASSERT_TRUE(SUCCEEDED(surface->LockRect(&locked, nullptr, 0)));
        // WriteTexelColor takes the start of row y and finds column x itself from the format; a
        // failed ASSERT_TRUE above returns only from this helper, so the calling test goes on.
        WriteTexelColor(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, desc.Format, x, colour,
                        kTexelAllChannels);
        surface->UnlockRect();
    }

    void TearDown() override
    {
        // Every surface and texture reference is released here, surfaces first, before the base
        // fixture's teardown runs.
        m_Surfaces.clear();
        m_Textures.clear();
        CTestDeviceFixture::TearDown();
    }

private:
    std::vector<ComRef<IDirect3DTexture9>> m_Textures;
    std::vector<ComRef<IDirect3DSurface9>> m_Surfaces;
};

// The same quantisation as in memory, through Direct3D surfaces of each format: every texel filled,
// then one read back from its row in the locked surface.
TEST_F(TextureTexels, FillAndReadBackEverySupportedFormatOnTheDevice)
{
    // Each entry pairs a format with the colour written, the bytes expected in memory and the
    // colour expected when those bytes are read back.
    for (const TexelRoundTrip& t : TexelRoundTrips())
    {
        SCOPED_TRACE(testing::Message() << "format " << t.format);
        IDirect3DTexture9* texture = MakeTexture(8, 1, t.format);
        if (!texture)
        {
            // Recorded as a failure, but the loop continues so the remaining formats are still
            // checked.
            ADD_FAILURE() << "the device cannot hold this format";
            continue;
        }
        IDirect3DSurface9* surface = Level(texture, 0);
        ASSERT_EQ(S_OK, FillSurfaceColor(surface, t.written));
        // Texel (5, 3) lies off the first row and column, so a wrong row pitch or texel size shows
        // up in the bytes.
        EXPECT_EQ(t.texel, TexelBytes(surface, 5, 3));
        D3DLOCKED_RECT locked;
        ASSERT_TRUE(SUCCEEDED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY)));
        D3DXCOLOR read;
        // The same texel read back as a colour: the pointer is the start of row 3 and the column
        // is passed separately, as WriteTexelColor also expects.
        ReadTexelColor(static_cast<const uint8_t*>(locked.pBits) + 3 * locked.Pitch, t.format, 5, read);
        surface->UnlockRect();
        EXPECT_FLOAT_EQ(t.read.r, read.r);
        EXPECT_FLOAT_EQ(t.read.g, read.g);
        EXPECT_FLOAT_EQ(t.read.b, read.b);
        EXPECT_FLOAT_EQ(t.read.a, read.a);
    }
}

TEST_F(TextureTexels, ImageWritesColourWithMeanAlpha)
{
    IDirect3DSurface9* surface = Level(MakeTexture(256, 1, D3DFMT_X8R8G8B8), 0);
    // A 256 × 256 image, indexed by column and then by row, with 0.25 in every channel.
    const TexelImage image(256, std::vector<D3DXVECTOR3>(256, D3DXVECTOR3(0.25f, 0.25f, 0.25f)));
    ASSERT_EQ(S_OK, ProcessSurfaceTexels(surface, image));
    // 0.75 x 0.33333334 x 255 truncates to 63 as the colour does.
    EXPECT_EQ(std::vector<uint8_t>({63, 63, 63, 63}), TexelBytes(surface, 255, 255));
    // The X8R8G8B8 surface still gets its fourth byte written, and a texel on another row and
    // column matches the far corner.
    EXPECT_EQ(std::vector<uint8_t>({63, 63, 63, 63}), TexelBytes(surface, 0, 128));
}

TEST_F(TextureTexels, RefusesWhatItCannotWrite)
{
    const TexelImage full(16, std::vector<D3DXVECTOR3>(16, D3DXVECTOR3(1, 1, 1)));
    IDirect3DSurface9* dxt = Level(MakeTexture(16, 1, D3DFMT_DXT1), 0);
    // The first 8 bytes are one DXT1 block of 4 × 4 texels; they are saved so the test can show
    // the refused calls leave them untouched.
    const std::vector<uint8_t> dxtBefore = [&] {
        D3DLOCKED_RECT locked;
        dxt->LockRect(&locked, nullptr, D3DLOCK_READONLY);
        std::vector<uint8_t> bytes(static_cast<uint8_t*>(locked.pBits), static_cast<uint8_t*>(locked.pBits) + 8);
        dxt->UnlockRect();
        return bytes;
    }();
    // The capture collects log output from here on, so the message below must come from the two
    // refused calls.
    CLogCapture log;
    EXPECT_EQ(E_FAIL, ProcessSurfaceTexels(dxt, full));
    EXPECT_EQ(E_FAIL, FillSurfaceColor(dxt, D3DXCOLOR(1, 1, 1, 1)));
    EXPECT_TRUE(log.Contains("Texel processing: format D3DFMT_DXT1 (827611204) is not supported\n"));
    D3DLOCKED_RECT locked;
    dxt->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    EXPECT_EQ(0, std::memcmp(dxtBefore.data(), locked.pBits, 8)) << "nothing was written";
    dxt->UnlockRect();

    // An image with too few columns, or too short a column, would be read past its end.
    IDirect3DSurface9* plain = Level(MakeTexture(16, 1, D3DFMT_A8R8G8B8), 0);
    // All-zero texels, so any partial write before the size check would show at texel (0, 0).
    FillSurfaceColor(plain, D3DXCOLOR(0, 0, 0, 0));
    TexelImage shortColumn = full;
    shortColumn[15].resize(15);
    // One image has 15 columns; the other has 16 columns but its last holds only 15 rows, so the
    // check must look at every column and not only the first.
    for (const TexelImage& image : {TexelImage(15, full[0]), shortColumn})
    {
        // A fresh capture for each image, so each call must log its own message.
        log = CLogCapture();
        EXPECT_EQ(E_FAIL, ProcessSurfaceTexels(plain, image));
        EXPECT_TRUE(log.Contains("image too small for a surface of 16 x 16"));
        EXPECT_EQ(std::vector<uint8_t>({0, 0, 0, 0}), TexelBytes(plain, 0, 0));
    }
}

TEST_F(TextureTexels, EveryLevelIsWrittenWithinItsOwnSize)
{
    // An 8 × 8 texture with levels 0 gets the full chain 8, 4, 2, 1.
    IDirect3DTexture9* texture = MakeTexture(8, 0, D3DFMT_A8R8G8B8);
    ASSERT_EQ(4u, texture->GetLevelCount());
    // Red says the level, green the column, blue the row (bytes are blue, green, red, alpha).
    ASSERT_EQ(S_OK, GenerateTextureTexels(texture, [](D3DXVECTOR3& colour, uint32_t level, uint32_t x, uint32_t y) {
                  colour = D3DXVECTOR3(level / 4.0f, x / 8.0f, y / 8.0f);
              }));
    // Level 1, texel (3, 2): blue 2/8 × 255 = 63.75 → 63, green 3/8 × 255 = 95.6 → 95, red 1/4 →
    // 63, alpha the mean (0.25 + 0.375 + 0.25) / 3 × 255 = 74.4 → 74, so the generator receives
    // coordinates within each level's own size.
    EXPECT_EQ(std::vector<uint8_t>({63, 95, 63, 74}), TexelBytes(Level(texture, 1), 3, 2));
    // On the 1 × 1 level 3: red 0.75 × 255 → 191, alpha 0.75 / 3 × 255 = 63.75 → 63.
    EXPECT_EQ(std::vector<uint8_t>({0, 0, 191, 63}), TexelBytes(Level(texture, 3), 0, 0));

    // An 8 × 8 image of pure blue goes to every level, including the smaller ones; because the
    // image is uniform, it does not matter which image texel a smaller level takes.
    const TexelImage image(8, std::vector<D3DXVECTOR3>(8, D3DXVECTOR3(0, 0, 1)));
    ASSERT_EQ(S_OK, ProcessTextureTexels(texture, image));
    // Blue 1 → 255, alpha 1 / 3 × 255 = 85 on the 2 × 2 level.
    EXPECT_EQ(std::vector<uint8_t>({255, 0, 0, 85}), TexelBytes(Level(texture, 2), 1, 1));

    // Calling an empty std::function throws std::bad_function_call, and that exception propagates
    // out of GenerateTextureTexels.
    EXPECT_THROW(GenerateTextureTexels(texture, TexelGenerator()), std::bad_function_call);
    EXPECT_EQ(S_OK, ProcessTextureTexels(texture, image)) << "the failed call left no level locked";
}

TEST_F(TextureTexels, AlphaFromColourIsTheMeanOfTheChannels)
{
    IDirect3DTexture9* texture = MakeTexture(4, 2, D3DFMT_A8R8G8B8);
    // Both levels start as red 1, green 0.5, blue 0 with alpha 0, so the alpha read below must
    // come from the derivation.
    for (UINT level = 0; level < 2; ++level)
        FillSurfaceColor(Level(texture, level), D3DXCOLOR(1.0f, 0.5f, 0.0f, 0.0f));
    ASSERT_EQ(S_OK, SetTextureAlphaFromColor(texture));
    // (255 + 127 + 0) / 255 / 3 x 255 truncates to 127.
    EXPECT_EQ(std::vector<uint8_t>({0, 127, 255, 127}), TexelBytes(Level(texture, 0), 3, 3));
    EXPECT_EQ(std::vector<uint8_t>({0, 127, 255, 127}), TexelBytes(Level(texture, 1), 1, 0));

    // R5G6B5 has no alpha bits: the call still succeeds and the white 0xFFFF texel stays as it
    // was.
    IDirect3DSurface9* opaque = Level(MakeTexture(4, 1, D3DFMT_R5G6B5), 0);
    FillSurfaceColor(opaque, D3DXCOLOR(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(S_OK, SetSurfaceAlphaFromColor(opaque));
    EXPECT_EQ(std::vector<uint8_t>({0xFF, 0xFF}), TexelBytes(opaque, 2, 2)) << "no alpha to set";
}

TEST_F(TextureTexels, CopyTakesColourOfTheOverlapAndKeepsDestinationAlpha)
{
    // Full chains: 256 gives nine levels and 128 gives eight.
    IDirect3DTexture9* source = MakeTexture(256, 0, D3DFMT_A8R8G8B8);
    IDirect3DTexture9* destination = MakeTexture(128, 0, D3DFMT_X1R5G5B5);
    ASSERT_EQ(9u, source->GetLevelCount());
    ASSERT_EQ(8u, destination->GetLevelCount());
    for (UINT level = 0; level < 9; ++level)
        FillSurfaceColor(Level(source, level), D3DXCOLOR(1.0f, 0.0f, 0.0f, 0.0f));
    for (UINT level = 0; level < 8; ++level)
        FillSurfaceColor(Level(destination, level), D3DXCOLOR(0.0f, 0.0f, 1.0f, 1.0f));
    SetTexel(Level(source, 0), 127, 127, D3DXCOLOR(0.0f, 1.0f, 0.0f, 0.0f));
    // Texel (128, 0) lies outside the 128-wide destination; only (127, 127) falls in the overlap.
    SetTexel(Level(source, 0), 128, 0, D3DXCOLOR(0.0f, 1.0f, 0.0f, 0.0f));

    // The copy reports false for mismatched chains, yet it still writes the destination, as the
    // bytes below show.
    EXPECT_FALSE(CopyTextureColor(destination, source)) << "level counts and sizes differ";
    // 0x83E0 is the alpha bit plus green 31, so the source's green arrived at the same coordinates
    // without scaling.
    EXPECT_EQ(std::vector<uint8_t>({0xE0, 0x83}), TexelBytes(Level(destination, 0), 127, 127));
    // 0xFC00 is the destination's alpha bit plus red 31 from the source.
    EXPECT_EQ(std::vector<uint8_t>({0x00, 0xFC}), TexelBytes(Level(destination, 0), 0, 0)) << "alpha kept";
    // Even the smallest destination level received the source colour.
    EXPECT_EQ(std::vector<uint8_t>({0x00, 0xFC}), TexelBytes(Level(destination, 7), 0, 0));

    IDirect3DTexture9* same = MakeTexture(256, 0, D3DFMT_R5G6B5);
    EXPECT_TRUE(CopyTextureColor(same, source));
    // Level 8 is the 1 × 1 level, and 0xF800 is full red in R5G6B5.
    EXPECT_EQ(std::vector<uint8_t>({0x00, 0xF8}), TexelBytes(Level(same, 8), 0, 0));
}

TEST_F(TextureTexels, CopyRefusesFormatsItCannotRead)
{
    IDirect3DTexture9* dxtSource = MakeTexture(16, 1, D3DFMT_DXT5);
    IDirect3DTexture9* plain = MakeTexture(16, 1, D3DFMT_A8R8G8B8);
    IDirect3DTexture9* dxtDestination = MakeTexture(16, 1, D3DFMT_DXT1);
    CLogCapture log;
    EXPECT_FALSE(CopyTextureColor(plain, dxtSource));
    // The log line's prefix, up to and including " - ", is cut away so the message is compared
    // exactly.
    EXPECT_EQ("FAILED to read info from DXT texture!\n",
              log.Text().substr(log.Text().find(" - ") + 3));
    // A destination nothing can be written into is not a successful copy.
    log = CLogCapture();
    // A DXT1 destination also fails, through both the texture and the surface variants.
    EXPECT_FALSE(CopyTextureColor(dxtDestination, plain));
    EXPECT_TRUE(log.Contains("is not supported"));
    EXPECT_FALSE(CopySurfaceColor(Level(dxtDestination, 0), Level(plain, 0)));
}
} // namespace
