// Builds small font files in memory for the font and text tests: a header, glyph records, kerning
// pairs and a white TGA image of the atlas size, 256 x 256.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

// code is written as two bytes, low byte first, so values above 255 survive the round trip.
struct TestGlyph
{
    uint16_t code;
    // The file stores xOffset and yOffset before x and y, in a different order from these fields.
    int32_t x, y, width, height, xAdvance;
    int32_t xOffset = 0;
    int32_t yOffset = 0;
};

struct TestKerning
{
    uint16_t first, second;
    int32_t amount;
};

// Writes the value little-endian in two's complement: 20 becomes 14 00 00 00, and -1 becomes FF FF
// FF FF.
inline void AppendInt(std::vector<uint8_t>& out, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(uint32_t(value) >> (8 * i)));
}

inline std::vector<uint8_t> BuildFontFile(char version, const std::vector<TestGlyph>& glyphs,
                                          const std::vector<TestKerning>& kerning, int32_t lineHeight = 20)
{
    const uint8_t tga[] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 32, 0x28};
    const size_t pixelBytes = 256 * 256 * 4;
    // With the version byte and three 0xCC bytes, this header is eight bytes long, and the six
    // integers follow it.
    std::vector<uint8_t> out = {'f', 'n', 't', '0', uint8_t(version), 0xCC, 0xCC, 0xCC};
    // The image size is the header array plus the pixels: 18 + 256 x 256 x 4 = 262162 bytes.
    for (const int32_t value : {lineHeight, 256, 256, int32_t(sizeof(tga) + pixelBytes), int32_t(glyphs.size()),
                                int32_t(kerning.size())})
        AppendInt(out, value);
    for (const TestGlyph& g : glyphs)
    {
        // Each glyph record is 4 bytes of code and filler plus seven integers, 32 bytes in all. A
        // kerning record is 8 bytes.
        out.insert(out.end(), {uint8_t(g.code), uint8_t(g.code >> 8), 0xCC, 0xCC});
        for (const int32_t value : {g.xOffset, g.yOffset, g.x, g.y, g.width, g.height, g.xAdvance})
            AppendInt(out, value);
    }
    for (const TestKerning& k : kerning)
    {
        out.insert(out.end(), {uint8_t(k.first), uint8_t(k.first >> 8), uint8_t(k.second), uint8_t(k.second >> 8)});
        AppendInt(out, k.amount);
    }
    out.insert(out.end(), tga, tga + sizeof(tga));
    // Every byte of the pixel data is 0xFF, so each channel of the atlas is at full value.
    out.insert(out.end(), pixelBytes, 0xFF);
    return out;
}
