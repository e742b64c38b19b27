#include "Engine/Graphics/DdsImageCheck.h"

#include "DdsHeader.h"
#include "Engine/Utils/Log.h"

#include <d3d9.h>

#include <algorithm>
#include <string>

namespace
{
using namespace DdsHeader;

constexpr uint32_t kPixelFormatRgb = 0x40;
constexpr uint32_t kPixelFormatLuminance = 0x20000;
constexpr uint32_t kPixelFormatAlphaOnly = 0x2;
constexpr uint32_t kPixelFormatBumpDuDv = 0x80000;
// A DDS with the "DX10" code has a second header of this size after the first.
constexpr uint32_t kDx10HeaderSize = 20;
constexpr uint32_t kCubeFaces = 6;

constexpr uint32_t FourCc(const char (&code)[5])
{
    return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 | uint32_t(uint8_t(code[2])) << 16 |
           uint32_t(uint8_t(code[3])) << 24;
}

// How a format stores its texels: 4x4 blocks of some bytes, or some bytes a texel. 0 bytes: a
// format whose size is not known here; its levels are not counted.
struct SStorage
{
    bool bBlocks = false;
    uint32_t uBytes = 0;
};

struct SFourCcStorage
{
    uint32_t uFourCc;
    SStorage Storage;
};

// The codes of the formats Direct3D 9 reads from a DDS file: block-compressed, and the numbered
// D3DFORMATs written in the code's place.
constexpr SFourCcStorage kFourCcStorage[] = {
    {FourCc("DXT1"), {true, 8}},   {FourCc("DXT2"), {true, 16}}, {FourCc("DXT3"), {true, 16}},
    {FourCc("DXT4"), {true, 16}},  {FourCc("DXT5"), {true, 16}}, {FourCc("UYVY"), {false, 2}},
    {FourCc("YUY2"), {false, 2}},  {FourCc("RGBG"), {false, 2}}, {FourCc("GRGB"), {false, 2}},
    {36, {false, 8}},  // A16B16G16R16
    {110, {false, 8}},  // Q16W16V16U16
    {111, {false, 2}},  // R16F
    {112, {false, 4}},  // G16R16F
    {113, {false, 8}},  // A16B16G16R16F
    {114, {false, 4}},  // R32F
    {115, {false, 8}},  // G32R32F
    {116, {false, 16}},  // A32B32G32R32F
};

SStorage ReadStorage(const uint8_t* bytes)
{
    const uint32_t flags = ReadUInt32(bytes, kPixelFormatFlagsOffset);
    if (flags & kPixelFormatFourCc)
    {
        const uint32_t code = ReadUInt32(bytes, kFourCcOffset);
        for (const SFourCcStorage& entry : kFourCcStorage)
            if (entry.uFourCc == code)
                return entry.Storage;
        return SStorage();
    }
    const uint32_t bits = ReadUInt32(bytes, kBitCountOffset);
    if ((flags & (kPixelFormatRgb | kPixelFormatLuminance | kPixelFormatAlphaOnly | kPixelFormatBumpDuDv)) &&
        bits % 8 == 0)
        return {false, bits / 8};
    return SStorage();
}

// Byte counts of the levels a header claims. In 64 bits a header's count could wrap round to a small
// one the file seems to hold; a level of all its faces stays under 2^128 (sides of 32 bits, at most
// 2^29 bytes a texel, six faces), and the sum of the levels stops at the largest count.
using ByteCount = unsigned __int128;

ByteCount SaturatingSum(ByteCount a, ByteCount b)
{
    const ByteCount largest = ~ByteCount(0);
    return a > largest - b ? largest : a + b;
}

ByteCount LevelBytes(const SStorage& storage, uint64_t width, uint64_t height, uint64_t depth)
{
    if (storage.bBlocks)
        return ByteCount((width + 3) / 4) * ((height + 3) / 4) * depth * storage.uBytes;
    return ByteCount(width) * height * depth * storage.uBytes;
}

std::string DecimalText(ByteCount count)
{
    std::string digits;
    do
    {
        digits.insert(digits.begin(), char('0' + unsigned(count % 10)));
        count /= 10;
    } while (count != 0);
    return digits;
}

uint32_t CountFaces(uint32_t caps2)
{
    if (!(caps2 & kCaps2CubeMap))
        return 1;
    uint32_t faces = 0;
    for (uint32_t bits = caps2 & kCaps2CubeFaces; bits; bits &= bits - 1)
        ++faces;
    return std::max(faces, 1u);
}

// Exact for any side (the texture helpers' IsPowerOfTwo rounds through single-precision logarithms).
bool IsPowerOfTwoSide(uint32_t side)
{
    return side != 0 && (side & (side - 1)) == 0;
}

// Empty when the header describes a cube of six square faces whose side the device takes (any side
// when maxSide is 0), else the reason. D3DX fills a whole face of the side the header claims before
// it looks at the data.
std::string FindCubeFault(const uint8_t* bytes, uint32_t maxSide)
{
    const uint32_t caps2 = ReadUInt32(bytes, kCaps2Offset);
    const uint32_t faces = (caps2 & kCaps2CubeMap) ? CountFaces(caps2) : 0;
    if (faces != kCubeFaces)
        return "a cube needs six faces, its header has " + std::to_string(faces);
    const uint32_t width = ReadUInt32(bytes, kWidthOffset);
    const uint32_t height = ReadUInt32(bytes, kHeightOffset);
    if (width != height)
        return "its faces of " + std::to_string(width) + " x " + std::to_string(height) + " texels are not square";
    if (!IsPowerOfTwoSide(width))
        return "a cube side of " + std::to_string(width) + " is not a power of two";
    if (maxSide != 0 && width > maxSide)
        return "a cube side of " + std::to_string(width) + " is more than the device's " + std::to_string(maxSide);
    return std::string();
}

// Empty when the header describes what the data can hold, else the reason.
std::string FindHeaderFault(const uint8_t* bytes, uint64_t size)
{
    const uint32_t width = ReadUInt32(bytes, kWidthOffset);
    const uint32_t height = ReadUInt32(bytes, kHeightOffset);
    const uint32_t caps2 = ReadUInt32(bytes, kCaps2Offset);
    const bool volume = (caps2 & kCaps2Volume) && (ReadUInt32(bytes, kFlagsOffset) & kFlagDepth);
    const uint32_t depth = volume ? ReadUInt32(bytes, kDepthOffset) : 1;
    if (width == 0 || height == 0 || depth == 0)
        return "a side of 0 (" + std::to_string(width) + " x " + std::to_string(height) +
               (volume ? " x " + std::to_string(depth) : std::string()) + ")";
    const uint32_t levels = std::max(ReadUInt32(bytes, kMipCountOffset), 1u);
    const uint32_t largest = std::max({width, height, depth});
    const uint32_t maxLevels = MaxMipLevels(largest);
    if (levels > maxLevels)
        return "its header claims " + std::to_string(levels) + " mip levels, more than the " +
               std::to_string(maxLevels) + " of a side of " + std::to_string(largest);

    const SStorage storage = ReadStorage(bytes);
    if (storage.uBytes == 0)
        return std::string();
    const bool dx10 = (ReadUInt32(bytes, kPixelFormatFlagsOffset) & kPixelFormatFourCc) &&
                      ReadUInt32(bytes, kFourCcOffset) == FourCc("DX10");
    ByteCount needed = kSize + (dx10 ? kDx10HeaderSize : 0);
    uint64_t w = width, h = height, d = depth;
    for (uint32_t level = 0; level < levels; ++level)
    {
        needed = SaturatingSum(needed, CountFaces(caps2) * LevelBytes(storage, w, h, d));
        w = std::max<uint64_t>(1, w / 2);
        h = std::max<uint64_t>(1, h / 2);
        d = std::max<uint64_t>(1, d / 2);
    }
    if (needed > size)
        return "its " + std::to_string(levels) + " levels of " + std::to_string(width) + " x " +
               std::to_string(height) + " texels need " + DecimalText(needed) + " bytes, the file holds " +
               std::to_string(size);
    return std::string();
}

bool Refuse(const std::string& name, const std::string& fault)
{
    LogPrint(GlobalLog, "DDS image %s refused: %s\n", name.c_str(), fault.c_str());
    return false;
}

// A header shorter than its full size is no DDS that D3DX would read: it refuses it at once.
bool IsCheckedDds(const uint8_t* bytes, uint64_t size)
{
    return HasMagic(bytes, size) && size >= kSize;
}

// The file's header and whole size; false when it does not open or is shorter than a header. Only
// the header is read: the levels are measured against the file's size.
bool ReadFileHeader(const std::string& path, uint8_t (&header)[kSize], uint64_t& size)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD read = 0;
    LARGE_INTEGER length = {};
    const bool readHeader = GetFileSizeEx(file, &length) && ReadFile(file, header, kSize, &read, nullptr);
    CloseHandle(file);
    size = uint64_t(length.QuadPart);
    return readHeader && read == kSize;
}

struct SRcData
{
    const void* pBytes = nullptr;
    uint64_t uSize = 0;
};

SRcData LockRcData(HMODULE module, const char* resource)
{
    HRSRC found = FindResourceA(module, resource, MAKEINTRESOURCEA(10));  // RT_RCDATA
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    return bytes ? SRcData{bytes, SizeofResource(module, found)} : SRcData();
}

std::string ResourceName(const char* resource)
{
    return IS_INTRESOURCE(resource) ? "resource " + std::to_string(uintptr_t(resource))
                                    : "resource " + std::string(resource);
}
}  // namespace

bool AcceptDdsImage(const void* data, uint64_t size, const std::string& name)
{
    const uint8_t* const bytes = static_cast<const uint8_t*>(data);
    if (!IsCheckedDds(bytes, size))
        return true;
    const std::string fault = FindHeaderFault(bytes, size);
    return fault.empty() || Refuse(name, fault);
}

bool AcceptDdsCubeImage(const void* data, uint64_t size, const std::string& name, uint32_t maxSide)
{
    const uint8_t* const bytes = static_cast<const uint8_t*>(data);
    if (!IsCheckedDds(bytes, size))
        return true;
    std::string fault = FindCubeFault(bytes, maxSide);
    if (fault.empty())
        fault = FindHeaderFault(bytes, size);
    return fault.empty() || Refuse(name, fault);
}

bool AcceptDdsFile(const std::string& path)
{
    uint8_t header[kSize] = {};
    uint64_t size = 0;
    return !ReadFileHeader(path, header, size) || AcceptDdsImage(header, size, path);
}

bool AcceptDdsCubeFile(const std::string& path, uint32_t maxSide)
{
    uint8_t header[kSize] = {};
    uint64_t size = 0;
    return !ReadFileHeader(path, header, size) || AcceptDdsCubeImage(header, size, path, maxSide);
}

uint32_t GetMaxCubeSide(IDirect3DDevice9* device)
{
    D3DCAPS9 caps = {};
    if (!device || FAILED(device->GetDeviceCaps(&caps)))
        return 0;
    return caps.MaxTextureWidth;
}

bool AcceptDdsResource(HMODULE module, const char* resource)
{
    const SRcData data = LockRcData(module, resource);
    return !data.pBytes || AcceptDdsImage(data.pBytes, data.uSize, ResourceName(resource));
}

bool AcceptDdsCubeResource(HMODULE module, const char* resource, uint32_t maxSide)
{
    const SRcData data = LockRcData(module, resource);
    return !data.pBytes || AcceptDdsCubeImage(data.pBytes, data.uSize, ResourceName(resource), maxSide);
}
