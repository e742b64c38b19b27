/*
 * Builds DDS files byte by byte: MakeHeader writes the magic and a fixed-size header, then
 * AppendLevel writes each level filled with its table colour. Values are copied with memcpy in
 * host byte order.
 */
#include "TestDdsImages.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace
{
struct SLevelColour
{
    uint16_t u565;
    uint32_t uArgb;
};

// Levels past the sixth start the table again, since every lookup takes level % 6: level 7 gets
// level 1's colours.
constexpr std::array<SLevelColour, 6> kLevelColours = {{
    {0xF800, 0xFFFF0000},
    {0x07E0, 0xFF00FF00},
    {0x001F, 0xFF0000FF},
    {0xFFE0, 0xFFFFFF00},
    {0xF81F, 0xFFFF00FF},
    {0x07FF, 0xFF00FFFF},
}};

void Append32(std::string& out, uint32_t value)
{
    char bytes[4];
    std::memcpy(bytes, &value, 4);
    out.append(bytes, 4);
}

void Append16(std::string& out, uint16_t value)
{
    char bytes[2];
    std::memcpy(bytes, &value, 2);
    out.append(bytes, 2);
}

std::string MakeHeader(EDdsKind kind, uint32_t width, uint32_t height, uint32_t levels)
{
    const bool compressed = kind != EDdsKind::Argb;
    std::string header = "DDS ";
    // 124 is the count of header bytes after the four-byte magic; the appends below add up to
    // exactly that, so every header is 128 bytes.
    Append32(header, 124);
    // Caps, height, width, pixel format and level count, with the linear size or the pitch.
    Append32(header, 0x1007 | 0x20000 | (compressed ? 0x80000 : 0x8));
    Append32(header, height);
    Append32(header, width);
    // Compressed files give the byte size of the top level here (DXT1 8x8: 4 blocks of 8 = 32
    // bytes), uncompressed ones the bytes of one row (8 wide: 32).
    Append32(header, compressed ? GetDdsLevelSize(kind, width, height) : width * 4);
    Append32(header, 0);
    Append32(header, levels);
    // Eleven zero words fill the reserved space before the pixel-format block, which starts with
    // its own size.
    for (int i = 0; i < 11; ++i)
        Append32(header, 0);
    Append32(header, 32);
    if (compressed)
    {
        Append32(header, 0x4);
        header += kind == EDdsKind::Dxt1 ? "DXT1" : "DXT5";
        for (int i = 0; i < 5; ++i)
            Append32(header, 0);
    }
    else
    {
        Append32(header, 0x41);
        Append32(header, 0);
        for (uint32_t value : {32u, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u})
            Append32(header, value);
    }
    // The caps word carries extra bits only for a chain of more than one level.
    Append32(header, 0x1000 | (levels > 1 ? 0x400008 : 0));
    for (int i = 0; i < 4; ++i)
        Append32(header, 0);
    return header;
}

void AppendLevel(std::string& out, EDdsKind kind, uint32_t width, uint32_t height, uint32_t level)
{
    const SLevelColour& colour = kLevelColours[level % kLevelColours.size()];
    if (kind == EDdsKind::Argb)
    {
        for (uint32_t i = 0; i < width * height; ++i)
            Append32(out, colour.uArgb);
        return;
    }
    // Blocks cover 4x4 pixels, rounded up and never fewer than one per side: a 6x2 level has 2x1 =
    // 2 blocks, and a 1x1 level has 1.
    const uint32_t blocks = std::max(1u, (width + 3) / 4) * std::max(1u, (height + 3) / 4);
    for (uint32_t i = 0; i < blocks; ++i)
    {
        if (kind == EDdsKind::Dxt5)
        {
            // Both alpha end points opaque, every index 0.
            out += static_cast<char>(0xFF);
            out += static_cast<char>(0xFF);
            out.append(6, '\0');
        }
        // With both colour end points equal and every index 0, each pixel of the block decodes to
        // that one colour.
        Append16(out, colour.u565);
        Append16(out, colour.u565);
        Append32(out, 0);
    }
}
}  // namespace

uint16_t GetDdsLevelColor565(uint32_t level)
{
    return kLevelColours[level % kLevelColours.size()].u565;
}

uint32_t GetDdsLevelColor(uint32_t level)
{
    return kLevelColours[level % kLevelColours.size()].uArgb;
}

uint32_t GetDdsLevelSize(EDdsKind kind, uint32_t width, uint32_t height)
{
    if (kind == EDdsKind::Argb)
        return width * height * 4;
    // DXT1 blocks take 8 bytes and DXT5 blocks 16, so a 6x2 level is 16 or 32 bytes; as A8R8G8B8
    // it is 6*2*4 = 48.
    const uint32_t blocks = std::max(1u, (width + 3) / 4) * std::max(1u, (height + 3) / 4);
    return blocks * (kind == EDdsKind::Dxt1 ? 8 : 16);
}

std::string MakeDdsImage(EDdsKind kind, uint32_t width, uint32_t height, uint32_t levels)
{
    std::string image = MakeHeader(kind, width, height, levels);
    for (uint32_t level = 0; level < levels; ++level)
    {
        // Each level halves the one before and stops at 1: 8x4 with four levels gives 8x4, 4x2,
        // 2x1 and 1x1. With zero levels the file is the header alone.
        AppendLevel(image, kind, std::max(1u, width >> level), std::max(1u, height >> level), level);
    }
    return image;
}
