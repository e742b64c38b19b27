/*
 * Checks the texel colour functions against the layout codec. It runs a round trip for every entry
 * of TexelRoundTrips at the second texel of a row. Single cases then cover missing channels
 * reading as zero, truncation of scaled values, two's-complement bits of negative values in fields
 * that decode as unsigned, the channel mask, wrap-around above one, and refusal of formats that
 * have no texel layout.
 */
#include "Engine/Graphics/TexelColor.h"
#include "TexelRoundTrips.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Every supported format: written into zeroed memory and read back.
TEST(TexelColor, WriteThenReadEverySupportedFormat)
{
    for (const TexelRoundTrip& t : TexelRoundTrips())
    {
        SCOPED_TRACE(testing::Message() << "format " << t.format);
        // Eight bytes hold two texels of up to four bytes each.
        uint8_t memory[8] = {};
        // The second texel of the row, so that the byte size of a texel is exercised too.
        ASSERT_TRUE(WriteTexelColor(memory, t.format, 1, t.written, kTexelAllChannels));
        const uint32_t size = GetTexelSize(t.format);
        ASSERT_EQ(t.texel.size(), size);
        EXPECT_EQ(t.texel, std::vector<uint8_t>(memory + size, memory + 2 * size));
        for (uint32_t i = 0; i < size; ++i)
            EXPECT_EQ(0, memory[i]) << "the first texel stays untouched";
        // Starts at -1, so a channel the read fails to set would not match.
        D3DXCOLOR read(-1.0f, -1.0f, -1.0f, -1.0f);
        ASSERT_TRUE(ReadTexelColor(memory, t.format, 1, read));
        EXPECT_FLOAT_EQ(t.read.r, read.r);
        EXPECT_FLOAT_EQ(t.read.g, read.g);
        EXPECT_FLOAT_EQ(t.read.b, read.b);
        EXPECT_FLOAT_EQ(t.read.a, read.a);
        // What was read back is written back to the same bits.
        uint8_t again[8] = {};
        WriteTexelColor(again, t.format, 0, read, kTexelAllChannels);
        EXPECT_EQ(0, std::memcmp(again, memory + size, size));
    }
}

TEST(TexelColor, FullTexelReadsAsOnesWithoutInventedAlpha)
{
    const uint8_t texel[2] = {0xFF, 0xFF};
    D3DXCOLOR read;
    ASSERT_TRUE(ReadTexelColor(texel, D3DFMT_R5G6B5, 0, read));
    EXPECT_EQ(1.0f, read.r);
    EXPECT_EQ(1.0f, read.g);
    EXPECT_EQ(1.0f, read.b);
    // R5G6B5 has no alpha field, so alpha decodes as 0 rather than 1.
    EXPECT_EQ(0.0f, read.a);
}

TEST(TexelColor, HalfTruncatesInEveryChannel)
{
    const D3DXCOLOR half(0.5f, 0.5f, 0.5f, 0.5f);
    uint16_t a4r4g4b4 = 0;
    WriteTexelColor(&a4r4g4b4, D3DFMT_A4R4G4B4, 0, half, kTexelAllChannels);
    // 0.5 × 15 = 7.5 truncates to 7 in each of the four nibbles.
    EXPECT_EQ(0x7777, a4r4g4b4);
    uint8_t a8r8g8b8[4] = {};
    WriteTexelColor(a8r8g8b8, D3DFMT_A8R8G8B8, 0, half, kTexelAllChannels);
    // 0.5 × 255 = 127.5 truncates to 127 in every byte.
    for (uint8_t b : a8r8g8b8)
        EXPECT_EQ(127, b);
}

TEST(TexelColor, NegativeValueLeavesTwosComplementInSignedField)
{
    uint8_t v8u8[2] = {};
    WriteTexelColor(v8u8, D3DFMT_V8U8, 0, D3DXCOLOR(-0.3f, 0.0f, 0.0f, 0.0f), kTexelRed);
    EXPECT_EQ(0xB4, v8u8[0]); // trunc(-76.5) = -76
    D3DXCOLOR read;
    ReadTexelColor(v8u8, D3DFMT_V8U8, 0, read);
    // Decoding treats the field as unsigned, so the bits of -76 read back as 180 / 255.
    EXPECT_FLOAT_EQ(180 / 255.0f, read.r);

    uint16_t l6v5u5 = 0;
    WriteTexelColor(&l6v5u5, D3DFMT_L6V5U5, 0, D3DXCOLOR(-0.5f, -0.5f, 0.0f, 0.0f), kTexelAllChannels);
    // trunc(-15.5) = -15 in five bits is 17, in U and in V
    EXPECT_EQ(17 | 17 << 5, l6v5u5);
}

TEST(TexelColor, MaskKeepsUnselectedAndMissingChannels)
{
    struct Case
    {
        D3DFORMAT format;
        uint32_t mask;
        std::vector<uint8_t> before;
        std::vector<uint8_t> after;
    };
    const D3DXCOLOR white(1.0f, 1.0f, 1.0f, 1.0f);
    // The A8R8G8B8 bytes form the little-endian word 0x04030201, so alpha is the last byte and
    // keeps 4. Green of A4R4G4B4 sits at shift 4, giving the low byte 0xF0. R5G6B5 has no alpha
    // field, V8U8 has no blue or alpha, and mask 0 selects nothing, so those texels stay as they
    // were.
    const Case cases[] = {
        {D3DFMT_A8R8G8B8, kTexelColourChannels, {1, 2, 3, 4}, {255, 255, 255, 4}},
        {D3DFMT_R5G6B5, kTexelAlpha, {0x12, 0x34}, {0x12, 0x34}},
        {D3DFMT_A4R4G4B4, kTexelGreen, {0x00, 0x00}, {0xF0, 0x00}},
        {D3DFMT_V8U8, kTexelBlue | kTexelAlpha, {9, 8}, {9, 8}},
        {D3DFMT_R8G8B8, 0, {5, 6, 7}, {5, 6, 7}},
    };
    for (const Case& t : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << t.format << " mask " << t.mask);
        std::vector<uint8_t> texel = t.before;
        WriteTexelColor(texel.data(), t.format, 0, white, t.mask);
        EXPECT_EQ(t.after, texel);
    }
}

TEST(TexelColor, ValueAboveOneWrapsWithinItsField)
{
    uint16_t texel = 0;
    // 2.0 x 15 = 30 = 0b11110: the field keeps 0b1110.
    WriteTexelColor(&texel, D3DFMT_A4R4G4B4, 0, D3DXCOLOR(0.0f, 0.0f, 2.0f, 0.0f), kTexelBlue);
    EXPECT_EQ(0x000E, texel);
}

TEST(TexelColor, UnsupportedFormatIsRefusedAndTouchesNothing)
{
    // None of these formats has a texel layout, so every call is refused before any byte or colour
    // is touched.
    for (const D3DFORMAT format : {D3DFMT_DXT1, D3DFMT_DXT5, D3DFMT_A16B16G16R16, D3DFMT_A8B8G8R8, D3DFMT_L8})
    {
        SCOPED_TRACE(testing::Message() << "format " << format);
        uint8_t texel[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        EXPECT_FALSE(WriteTexelColor(texel, format, 0, D3DXCOLOR(1, 1, 1, 1), kTexelAllChannels));
        EXPECT_EQ(1, texel[0]);
        D3DXCOLOR read(0.1f, 0.2f, 0.3f, 0.4f);
        EXPECT_FALSE(ReadTexelColor(texel, format, 0, read));
        EXPECT_FLOAT_EQ(0.1f, read.r);
        EXPECT_FLOAT_EQ(0.4f, read.a);
        EXPECT_FALSE(IsTexelFormatSupported(format));
        EXPECT_EQ(0u, GetTexelSize(format));
    }
}
} // namespace
