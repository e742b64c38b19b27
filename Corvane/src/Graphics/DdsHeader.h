// Where the fields of a DDS file's header stand: the magic "DDS ", then the 124-byte description
// with its 32-byte pixel format. Read by the level dropping and by the check before D3DX.
#pragma once

#include <cstdint>
#include <cstring>

namespace DdsHeader
{
constexpr uint32_t kSize = 128;
constexpr uint32_t kDescriptionSize = 124;
constexpr uint32_t kPixelFormatSize = 32;
constexpr uint32_t kSizeOffset = 4;
constexpr uint32_t kFlagsOffset = 8;
constexpr uint32_t kHeightOffset = 12;
constexpr uint32_t kWidthOffset = 16;
constexpr uint32_t kLinearSizeOffset = 20;
constexpr uint32_t kDepthOffset = 24;
constexpr uint32_t kMipCountOffset = 28;
constexpr uint32_t kPixelFormatSizeOffset = 76;
constexpr uint32_t kPixelFormatFlagsOffset = 80;
constexpr uint32_t kFourCcOffset = 84;
constexpr uint32_t kBitCountOffset = 88;
constexpr uint32_t kCaps2Offset = 112;
constexpr uint32_t kFlagMipCount = 0x20000;
constexpr uint32_t kFlagLinearSize = 0x80000;
constexpr uint32_t kFlagDepth = 0x800000;
constexpr uint32_t kPixelFormatFourCc = 0x4;
constexpr uint32_t kCaps2CubeMap = 0x200;
constexpr uint32_t kCaps2CubeFaces = 0xFC00;
constexpr uint32_t kCaps2Volume = 0x200000;

inline bool HasMagic(const uint8_t* bytes, uint64_t size)
{
    return bytes && size >= 4 && std::memcmp(bytes, "DDS ", 4) == 0;
}

// The longest chain of mip levels a side allows: 1 + floor(log2(side)), for a side of at least 1.
inline uint32_t MaxMipLevels(uint32_t side)
{
    uint32_t levels = 1;
    while (side >>= 1)
        ++levels;
    return levels;
}

inline uint32_t ReadUInt32(const uint8_t* bytes, uint32_t offset)
{
    uint32_t value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}
}  // namespace DdsHeader
