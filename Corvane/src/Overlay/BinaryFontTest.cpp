/*
 * Tests CBinaryFont on a test device. The cases are the two fonts shipped as module resources,
 * files made by BuildFontFile with single fields overwritten, the effect of the version digit on
 * glyph slots, kerning and Release, and refusals that must keep a previously loaded font. Each
 * refusal case checks both the return value and the logged reason.
 */
#include "Engine/Overlay/BinaryFont.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/ModuleResource.h"
#include "FontFileBuilder.h"
#include "TestDevice.h"
#include "TestFolder.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <fstream>

namespace
{
class BinaryFont : public CTestDeviceFixture
{
};

int CountPresent(const CBinaryFont& font)
{
    int present = 0;
    for (int code = 0; code < 256; ++code)
        present += font.GetGlyph(static_cast<unsigned char>(code)).present ? 1 : 0;
    return present;
}

// A 512-texel atlas puts texel edges at multiples of 1/512, and the tolerance is a thousandth of a
// texel.
bool IsMultipleOf512th(float value)
{
    const float scaled = value * 512.0f;
    return std::fabs(scaled - std::round(scaled)) < 1e-3f;
}
}  // namespace

TEST_F(BinaryFont, ShippedFontsHoldTheirGlyphSet)
{
    for (const char* name : {"newfont.fnt", "RUSFONT.FNT"})
    {
        SCOPED_TRACE(name);
        CBinaryFont font;
        const uint32_t loadedBefore = CDeviceManager::GetInstance()->GetLoadedTextureMemory();
        ASSERT_TRUE(font.LoadFromResource(name));
        // Both shipped fonts share line height 43 and a 512 x 512 atlas counted at four bytes per
        // texel.
        EXPECT_EQ(43, font.GetLineHeight());
        EXPECT_NE(nullptr, font.GetTexture());
        EXPECT_EQ(512u * 512u * 4u, CDeviceManager::GetInstance()->GetLoadedTextureMemory() - loadedBefore);
        EXPECT_EQ(159, CountPresent(font));
        // Codes 31, 127 and 191 have no glyph, while 32, 126, 192 and 255 are full-height cells
        // whose advance equals their width.
        for (const int code : {31, 127, 191})
            EXPECT_FALSE(font.GetGlyph(static_cast<unsigned char>(code)).present) << code;
        for (const int code : {32, 126, 192, 255})
        {
            const CBinaryFont::Glyph& glyph = font.GetGlyph(static_cast<unsigned char>(code));
            EXPECT_TRUE(glyph.present) << code;
            EXPECT_FLOAT_EQ(43.0f, glyph.height);
            EXPECT_FLOAT_EQ(glyph.width, glyph.xAdvance);
        }
        const CBinaryFont::Glyph& a = font.GetGlyph('A');
        ASSERT_EQ(4u, a.texCoords.size());
        for (const auto& corner : a.texCoords)
        {
            EXPECT_TRUE(IsMultipleOf512th(corner.first));
            EXPECT_TRUE(IsMultipleOf512th(corner.second));
        }
        // Corner 2 is the bottom-right one, so its u is corner 0's u plus the glyph's texture
        // width.
        EXPECT_FLOAT_EQ(a.texCoords[0].first + a.texWidth, a.texCoords[2].first);
        EXPECT_FALSE(font.GetKerningRecords().empty());
    }
    // Header, 159 glyph records, 670 kerning pairs and the 512 x 512 TGA.
    const void* data = nullptr;
    size_t size = 0;
    ASSERT_TRUE(FindModuleResource("NEWFONT.FNT", MAKEINTRESOURCEA(10), data, size));
    EXPECT_EQ(1059074u, size);
    CBinaryFont missing;
    EXPECT_FALSE(missing.LoadFromResource("NOFONT.FNT"));
}

TEST_F(BinaryFont, BrokenFilesAreRefusedAndLeaveTheFontEmpty)
{
    // The file holds one glyph, 65 at x 0 and y 0 with width 10, height 20 and advance 11, and one
    // kerning pair from 65 to 66 of -2.
    const std::vector<uint8_t> good = BuildFontFile('0', {{65, 0, 0, 10, 20, 11}}, {{65, 66, -2}});
    // Overwrites the 32-bit field at a header offset: 20 is imageSize, 24 is glyphCount and 28 is
    // kerningCount.
    auto with = [&](size_t offset, int32_t value) {
        std::vector<uint8_t> bytes = good;
        memcpy(bytes.data() + offset, &value, sizeof(value));
        return bytes;
    };
    std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"31 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 31)},
        {"image size past the end", with(20, 100000)},
        {"glyph count past the end", with(24, 2)},
        {"kerning count past the end", with(28, 50)},
        {"negative glyph count", with(24, -1)},
        {"huge kerning count", with(28, 0x7FFFFFFF)},
        {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
    };
    // Flipping bit 0x20 in each of the four magic bytes gives four wrong signatures.
    for (size_t i = 0; i < 4; ++i)
    {
        std::vector<uint8_t> bytes = good;
        bytes[i] ^= 0x20;
        cases.emplace_back("wrong magic", bytes);
    }
    for (const auto& c : cases)
    {
        CBinaryFont font;
        const CLogCapture log;
        // A fresh font that refuses data keeps no glyphs and a line height of 0.
        EXPECT_FALSE(font.Load(c.second.data(), c.second.size())) << c.first;
        EXPECT_FALSE(font.HasGlyphs()) << c.first;
        EXPECT_EQ(0, font.GetLineHeight()) << c.first;
        EXPECT_TRUE(log.Contains("Font data refused")) << c.first;
    }
    CBinaryFont font;
    // Null data is refused whatever size is claimed.
    EXPECT_FALSE(font.Load(nullptr, 100));
    EXPECT_FALSE(font.LoadFromResource("LYING.FNT"));
    EXPECT_FALSE(font.HasGlyphs());
    EXPECT_TRUE(font.Load(good.data(), good.size()));
}

TEST_F(BinaryFont, CodesFollowTheVersionDigit)
{
    // U+00E9 is a letter of the ANSI code page; U+4E00 is not and lands on its default character.
    const std::vector<TestGlyph> glyphs = {{0x00E9, 0, 0, 10, 20, 11}, {0x4E00, 30, 0, 12, 20, 13},
                                           {0x4E01, 60, 0, 14, 21, 15}};
    // Version '1' maps codes through the code page. Version '0' keeps the low byte, so 0xE9 stays
    // in its slot and 0x4E00 lands in slot 0. Version '2' is not '1' and also keeps the low byte,
    // so 0x4E01 lands in slot 1.
    const struct
    {
        char version;
        int slot;
        bool present;
    } cases[] = {{'1', 0xE9, true}, {'1', '?', true}, {'0', 0xE9, true}, {'0', 0x00, true}, {'2', 0x01, true}};
    for (const auto& c : cases)
    {
        CBinaryFont font;
        const std::vector<uint8_t> bytes = BuildFontFile(c.version, glyphs, {});
        ASSERT_TRUE(font.Load(bytes.data(), bytes.size()));
        EXPECT_EQ(c.present, font.GetGlyph(static_cast<unsigned char>(c.slot)).present) << c.version << c.slot;
    }
    CBinaryFont font;
    const std::vector<uint8_t> bytes = BuildFontFile('1', glyphs, {});
    ASSERT_TRUE(font.Load(bytes.data(), bytes.size()));
    // Two records in one slot: the corners of the first, size and advance of the last.
    const CBinaryFont::Glyph& shared = font.GetGlyph('?');
    // 30 / 256 is the x of 0x4E00, the first record in the slot, over the 256-texel atlas.
    EXPECT_FLOAT_EQ(30.0f / 256.0f, shared.texCoords[0].first);
    EXPECT_FLOAT_EQ(14.0f, shared.width);
    EXPECT_FLOAT_EQ(15.0f, shared.xAdvance);
}

TEST_F(BinaryFont, KerningReachesAbsentSlotsAndReleaseEmptiesTheFont)
{
    // A and V are present, and there is also a kerning pair from the absent x to A.
    const std::vector<uint8_t> bytes =
        BuildFontFile('0', {{'A', 0, 0, 10, 20, 11}, {'V', 20, 0, 10, 20, 11}}, {{'A', 'V', -3}, {'x', 'A', 2}});
    const std::string path = "KerningTest.fnt";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    CBinaryFont font;
    ASSERT_TRUE(font.LoadFromFile(path));
    EXPECT_EQ(-3, font.GetGlyph('A').kerning.at('V'));
    EXPECT_FALSE(font.GetGlyph('x').present);
    // The kerning pair is stored for x even though x has no glyph.
    EXPECT_EQ(2, font.GetGlyph('x').kerning.at('A'));
    EXPECT_EQ(2u, font.GetKerningRecords().size());

    font.Release();
    EXPECT_FALSE(font.HasGlyphs());
    EXPECT_EQ(nullptr, font.GetTexture());
    // Release leaves the line height from the last load.
    EXPECT_EQ(20, font.GetLineHeight());
    EXPECT_FALSE(font.LoadFromFile("NoSuchFont.fnt"));
    remove(path.c_str());
}

TEST_F(BinaryFont, RefusalsAreLoggedAndKeepTheLoadedFont)
{
    const std::vector<uint8_t> good = BuildFontFile('0', {{65, 0, 0, 10, 20, 11}}, {});
    // The image starts after the 32-byte header and one 32-byte glyph record, since there are no
    // kerning pairs.
    const size_t imageOffset = 32 + 32;
    auto with = [&](size_t offset, int32_t value) {
        std::vector<uint8_t> bytes = good;
        memcpy(bytes.data() + offset, &value, sizeof(value));
        return bytes;
    };
    std::vector<uint8_t> noImage = good;
    // Overwriting the start of the image with 0xEE bytes makes the image loader reject it.
    std::fill(noImage.begin() + imageOffset, noImage.begin() + imageOffset + 18, 0xEE);
    const CTestFolder folder("BinaryFontFiles");
    // Offsets 12 and 16 are the atlas width and height, and the built file's atlas is 256 x 256.
    // The sparse file reports 4 GiB plus 666 bytes without taking that space on disk and is
    // refused against the 64 MiB cap.
    const struct
    {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string file;  // loaded from this file instead, when given
        std::string log;
    } cases[] = {
        {"an atlas width of 0", with(12, 0), "", "Font data refused: an atlas of 0 x 256 texels"},
        {"a negative atlas height", with(16, -256), "", "Font data refused: an atlas of 256 x -256 texels"},
        {"an atlas other than its image", with(12, 512), "",
         "Font data refused: the atlas is 512 x 256 texels but its image 256 x 256"},
        {"an image that is none", noImage, "", "Font data refused: its image is not one"},
        {"a 0-byte file", {}, folder.WriteFile("empty.fnt", ""), "Font data refused: 0 bytes are too few for a font"},
        {"a file of 4 GiB and 666 bytes", {}, folder.WriteSparseFile("large.fnt", "", 0x100000000LL + 666),
         "' holds 4294967962 bytes, more than the 67108864 it may"},
        {"a missing file", {}, folder.GetPath() + "\\missing.fnt", "' does not open"},
    };
    CBinaryFont font;
    // A good font is loaded first so that each refusal can be shown to keep it: the texture
    // pointer is unchanged and A is still present.
    ASSERT_TRUE(font.Load(good.data(), good.size()));
    IDirect3DTexture9* const texture = font.GetTexture();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const CLogCapture log;
        EXPECT_FALSE(c.file.empty() ? font.Load(c.bytes.data(), c.bytes.size()) : font.LoadFromFile(c.file));
        EXPECT_TRUE(log.Contains(c.log)) << log.Text();
        EXPECT_TRUE(font.HasGlyphs());
        EXPECT_EQ(texture, font.GetTexture());
        EXPECT_TRUE(font.GetGlyph('A').present);
    }
}
