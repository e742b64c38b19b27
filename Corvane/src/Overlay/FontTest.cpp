/*
 * Tests the bitmap font: how the text descriptor's common and char lines become texture
 * coordinates and metrics, that malformed descriptors neither divide by zero nor read past a line,
 * that a rectangle with no device draws nothing, and that loading the descriptor and texture from
 * files refuses and logs bad input. The file tests run against a test device and a test folder
 * holding a tiny texture beside each descriptor.
 */
#include "Engine/Overlay/Font.h"

#include "Engine/Graphics/DeviceManager.h"
#include "HostileText.h"
#include "LogCapture.h"
#include "TestDevice.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(FontDescriptor, ReadsCommonAndCharLines)
{
    Font font;
    // Only some char lines count. The test expects id 300 and the B line, which has no page field,
    // to give no glyph, while the A line still parses with its CRLF ending.
    font.ParseDescriptor("info face=x\n"
                         "common lineHeight=32 base=26 scaleW=256 scaleH=256 pages=1\n"
                         "char id=65 x=16 y=32 width=10 height=20 xoffset=1 yoffset=7 xadvance=12 page=0\r\n"
                         "char id=300 x=16 y=32 width=10 height=20 xoffset=1 yoffset=7 xadvance=12 page=0\n"
                         "char id=66 x=16 y=32 width=10 height=20 xoffset=1 yoffset=7 xadvance=12\n"
                         "char id=233 x=64 y=0 width=8 height=20 xoffset=0 yoffset=9 xadvance=9 page=0\n");
    EXPECT_EQ(32u, font.GetLineHeight());
    // base=26 is expected back as 20, and that is also the height the scale is measured from.
    EXPECT_EQ(20u, font.GetBase());
    EXPECT_FLOAT_EQ(20.0f, font.GetHeight());
    const Font::Glyph& a = font.GetGlyph('A');
    // Texture coordinates are pixel positions over scaleW and scaleH: x=16 on a page 256 wide
    // gives 0.0625.
    EXPECT_FLOAT_EQ(16.0f / 256.0f, a.u);
    EXPECT_FLOAT_EQ(32.0f / 256.0f, a.v);
    EXPECT_FLOAT_EQ(10.0f / 256.0f, a.texWidth);
    // yoffset 7 is expected as 0 here and yoffset 9 as 2 below, so the offsets are shifted rather
    // than taken as written.
    EXPECT_FLOAT_EQ(0.0f, a.yOffset);
    EXPECT_FLOAT_EQ(12.0f, a.xAdvance);
    EXPECT_FLOAT_EQ(0.0f, font.GetGlyph('B').xAdvance);
    EXPECT_FLOAT_EQ(2.0f, font.GetGlyph(233).yOffset);
    // The advances of A, A and the one byte 0xE9 (id 233) add up as 12 + 12 + 9 = 33.
    EXPECT_EQ(33u, font.GetTextWidth("AA\xE9"));

    font.SetHeight(30.0f);
    // The scale is the asked height over the font height: 30 / 20 = 1.5.
    EXPECT_FLOAT_EQ(1.5f, font.GetScale());
    // The unscaled width 33 times 1.5 is 49.5, and 49 is expected.
    EXPECT_EQ(49u, font.GetTextWidth("AA\xE9"));
}

TEST(FontDescriptor, MalformedDescriptorsNeitherDivideByZeroNorOverrun)
{
    Font font;
    // Three faults at once: a char line ahead of the common line, a zero scaleW, and a
    // 5000-character line of 'c'.
    font.ParseDescriptor("char id=65 x=16 y=32 width=10 height=20 xoffset=1 yoffset=7 xadvance=12 page=0\n"
                         "common lineHeight=32 base=4 scaleW=0 scaleH=256 pages=1\n"
                         "char id=66 x=16 y=32 width=10 height=20 xoffset=1 yoffset=7 xadvance=12 page=0\n" +
                         std::string(5000, 'c') + "\n");
    for (const unsigned char code : {'A', 'B', 'c'})
    {
        // The zero scaleW must not make u infinite or NaN. None of the three lines may give its
        // glyph an advance.
        EXPECT_TRUE(std::isfinite(font.GetGlyph(code).u)) << code;
        EXPECT_FLOAT_EQ(0.0f, font.GetGlyph(code).xAdvance) << code;
    }
    // A base below the correction leaves no height to scale by.
    EXPECT_EQ(0u, font.GetBase());
    font.SetHeight(30.0f);
    // With no height left, the scale stays 1 whatever height is asked for.
    EXPECT_FLOAT_EQ(1.0f, font.GetScale());
}

TEST(FontRect, DrawsNothingWithoutADevice)
{
    // The manager must hold no device, so the call only shows that a null device gives back
    // control without drawing.
    ASSERT_EQ(nullptr, CDeviceManager::GetInstance()->GetDevice());
    Font::DrawRect(nullptr, 0, 0, 10, 10, 1.0f, 1.0f, 1.0f, 1.0f);
}

namespace
{
// Gives the tests a device through Device(), which loading the texture needs.
class FontFiles : public CTestDeviceFixture
{
};

// A 2 x 2 white TGA, the texture of every descriptor below.
std::string SmallTga()
{
    const char header[] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 32, 0x28};
    return std::string(header, sizeof(header)) + std::string(16, '\xFF');
}
}  // namespace

TEST_F(FontFiles, DescriptorsWithoutCharactersAreRefusedAndLogged)
{
    const std::string common = "common lineHeight=32 base=26 scaleW=256 scaleH=256 pages=1";
    const std::string letter = "char id=0101 x=16 y=32 width=10 height=20 xoffset=1 yoffset=7 xadvance=12 page=0";
    const struct
    {
        const char* what;
        std::string descriptor;
        HRESULT result;
    } cases[] = {
        {"an empty descriptor", "", E_FAIL},
        {"a UTF-16 descriptor", Utf16Text(common + "\r\n" + letter + "\r\n"), E_FAIL},
        {"garbage", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), E_FAIL},
        {"a common line alone", common + "\n", E_FAIL},
        {"carriage returns alone", common + "\r" + letter + "\r", S_OK},
    };
    const CTestFolder folder("FontFiles");
    folder.WriteFile("font.tga", SmallTga());
    // InitFromFiles takes the path without extension and adds .fnt and .tga itself, as the logged
    // names show.
    const std::string name = folder.GetPath() + "\\font";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case overwrites the one descriptor beside the one texture.
        folder.WriteFile("font.fnt", c.descriptor);
        // The capture is made inside the loop, so each case searches only its own log.
        const CLogCapture log;
        Font font;
        EXPECT_EQ(c.result, font.InitFromFiles(Device(), name));
        if (FAILED(c.result))
        {
            EXPECT_TRUE(log.Contains("Font descriptor '" + name + ".fnt' refused: it holds no \"char\" line of 8-bit text"))
                << log.Text();
            continue;
        }
        // "0101" is the decimal 101, "e", not the octal 65, "A".
        EXPECT_FLOAT_EQ(12.0f, font.GetGlyph('e').xAdvance);
        EXPECT_FLOAT_EQ(0.0f, font.GetGlyph('A').xAdvance);
    }
    const CLogCapture log;
    Font font;
    // A base name with no files fails on the texture, and the log names its .tga path.
    EXPECT_TRUE(FAILED(font.InitFromFiles(Device(), folder.GetPath() + "\\absent")));
    EXPECT_TRUE(log.Contains("Font texture '" + folder.GetPath() + "\\absent.tga' does not load")) << log.Text();
}
