/*
 * Loads Direct3D 9 textures from image bytes in memory and keeps the process-wide load settings in
 * a singleton; when GetInstance returns null, the getters act as if there were a null modifier and
 * the triangle filter. LoadTextureFromMemory first lets AcceptDdsImage judge the bytes. When
 * desc.iMipSkip is nonzero, SkipDdsMipLevels then copies a plain DXT chain without its top levels,
 * and the device manager creates the texture with the current filter. A failed creation is logged
 * and retried once at half size for sides of 2048 or more, and each created texture is registered
 * with the resource manager.
 */
#include "Engine/Graphics/TextureLoading.h"

#include "Engine/Graphics/DdsImageCheck.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/ResourceManager.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/Singleton.h"
#include "DdsHeader.h"

#include <dxerr9.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{
using namespace DdsHeader;

class CTextureLoadSettings : public singleton<CTextureLoadSettings>
{
public:
    ITextureSizeModifier* m_pSizeModifier = nullptr;
    // Read by both creation attempts in LoadTextureFromMemory.
    DWORD m_uFilter = D3DX_FILTER_TRIANGLE;
};

// Sides of 2048 texels or more are worth a second try at half size.
constexpr uint32_t kHalfSizeRetryFrom = 2048;

void WriteUInt32(uint8_t* bytes, uint32_t offset, uint32_t value)
{
    std::memcpy(bytes + offset, &value, sizeof value);
}

// floor(log2(value)) for a value of at least 1.
int32_t FloorLog2(uint32_t value)
{
    int32_t log = 0;
    // Counts the shifts that leave a nonzero value: 300 gives 150, 75, 37, 18, 9, 4, 2, 1, so 8.
    while (value >>= 1)
        ++log;
    return log;
}

// A side of the level below: halved, but never below 1.
uint32_t NextLevelSide(uint32_t side)
{
    return std::max(1u, side / 2);
}

// Bytes of one level of a DXT image: 4x4 blocks of 8 bytes (DXT1) or 16 bytes, in 64 bits so that
// no side wraps.
uint64_t DxtLevelSize(uint32_t width, uint32_t height, bool dxt1)
{
    // A side of 1 to 4 still takes one block; a 1024x1024 DXT5 level is 256*256*16 = 1048576
    // bytes.
    const uint64_t blocks = ((uint64_t(width) + 3) / 4) * ((uint64_t(height) + 3) / 4);
    return blocks * (dxt1 ? 8 : 16);
}

// The header of DXT data whose levels can be dropped: a plain 2D texture with a chain of at least
// two levels that the file holds whole.
struct SDxtChain
{
    uint32_t uWidth = 0;
    uint32_t uHeight = 0;
    uint32_t uLevels = 0;
    bool bDxt1 = false;
};

bool IsDxtFourCc(const uint8_t* fourCc)
{
    return std::memcmp(fourCc, "DXT", 3) == 0 && fourCc[3] >= '1' && fourCc[3] <= '5';
}

// False for anything doubtful; such data go to D3DX unchanged, for it to judge.
bool ReadDxtChain(const uint8_t* bytes, uint32_t size, SDxtChain& chain)
{
    // The size checks come first, so every field read below lies inside the kSize header bytes.
    if (!HasMagic(bytes, size) || size < kSize ||
        ReadUInt32(bytes, kSizeOffset) != kDescriptionSize ||
        ReadUInt32(bytes, kPixelFormatSizeOffset) != kPixelFormatSize)
        return false;
    const uint32_t flags = ReadUInt32(bytes, kFlagsOffset);
    // Requires the FourCC flag, a DXT code and the mip-count flag; depth, cube-map and volume data
    // are refused.
    if (!(ReadUInt32(bytes, kPixelFormatFlagsOffset) & kPixelFormatFourCc) ||
        !IsDxtFourCc(bytes + kFourCcOffset) || !(flags & kFlagMipCount) || (flags & kFlagDepth) ||
        (ReadUInt32(bytes, kCaps2Offset) & (kCaps2CubeMap | kCaps2Volume)))
        return false;
    chain.uHeight = ReadUInt32(bytes, kHeightOffset);
    chain.uWidth = ReadUInt32(bytes, kWidthOffset);
    chain.uLevels = ReadUInt32(bytes, kMipCountOffset);
    chain.bDxt1 = bytes[kFourCcOffset + 3] == '1';
    if (chain.uWidth == 0 || chain.uHeight == 0 || chain.uLevels < 2 ||
        chain.uLevels > MaxMipLevels(std::max(chain.uWidth, chain.uHeight)))
        return false;
    uint64_t chainSize = 0;
    for (uint32_t level = 0, width = chain.uWidth, height = chain.uHeight; level < chain.uLevels; ++level)
    {
        chainSize += DxtLevelSize(width, height, chain.bDxt1);
        width = NextLevelSide(width);
        height = NextLevelSide(height);
    }
    // size is at least kSize here. A 64x64 DXT1 chain of 7 levels needs 2048+512+128+32+8+8+8 =
    // 2744 bytes, so a file holding only 6 levels (2736) is refused; bytes past the chain are
    // allowed.
    return chainSize <= size - kSize;
}

void CountTexture(IDirect3DTexture9* texture)
{
    CResourceManager::GetInstance()->AddTexture(texture);
}
}  // namespace

void SetTextureSizeModifier(ITextureSizeModifier* modifier)
{
    if (CTextureLoadSettings* const settings = CTextureLoadSettings::GetInstance())
        settings->m_pSizeModifier = modifier;
}

ITextureSizeModifier* GetTextureSizeModifier()
{
    const CTextureLoadSettings* const settings = CTextureLoadSettings::GetInstance();
    return settings ? settings->m_pSizeModifier : nullptr;
}

DWORD SetTextureLoadFilter(DWORD filter)
{
    CTextureLoadSettings* const settings = CTextureLoadSettings::GetInstance();
    if (!settings)
        return D3DX_FILTER_TRIANGLE;
    // Returns the previous filter so a caller can restore it; with no settings instance nothing is
    // stored.
    return std::exchange(settings->m_uFilter, filter);
}

DWORD GetTextureLoadFilter()
{
    const CTextureLoadSettings* const settings = CTextureLoadSettings::GetInstance();
    return settings ? settings->m_uFilter : DWORD(D3DX_FILTER_TRIANGLE);
}

int32_t ComputeMipSkip(uint32_t imageWidth, uint32_t requestedWidth)
{
    if (imageWidth == 0 || requestedWidth == 0 || requestedWidth >= imageWidth)
        return 0;
    // Works on the integer ratio: 1024 to 300 gives 3, and floor(log2 3) = 1.
    return FloorLog2(imageWidth / requestedWidth);
}

SkippedDdsData SkipDdsMipLevels(const void* data, uint32_t size, int32_t count)
{
    // Every early return hands back the caller's bytes with empty Storage.
    SkippedDdsData result;
    result.Data.pData = data;
    result.Data.uSize = size;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    SDxtChain chain;
    if (count <= 0 || !ReadDxtChain(bytes, size, chain))
        return result;

    // The last level always stays.
    const uint32_t skipped = std::min(uint32_t(count), chain.uLevels - 1);
    uint64_t dropped = 0;
    uint32_t width = chain.uWidth;
    uint32_t height = chain.uHeight;
    // Sums the skipped levels and walks the sides down to the new top: 16x16 DXT1 drops 128 then
    // 32 bytes and ends at 4x4.
    for (uint32_t level = 0; level < skipped; ++level)
    {
        dropped += DxtLevelSize(width, height, chain.bDxt1);
        width = NextLevelSide(width);
        height = NextLevelSide(height);
    }

    // dropped is at most the chain size, which ReadDxtChain checked fits after the header, so
    // newSize is at least kSize.
    const uint32_t newSize = static_cast<uint32_t>(size - dropped);
    result.Storage.resize(newSize);
    uint8_t* const copy = result.Storage.data();
    std::memcpy(copy, bytes, kSize);
    WriteUInt32(copy, kHeightOffset, height);
    WriteUInt32(copy, kWidthOffset, width);
    WriteUInt32(copy, kMipCountOffset, chain.uLevels - skipped);
    // Rewritten only when its flag is set, to the byte size of the new top level.
    if (ReadUInt32(bytes, kFlagsOffset) & kFlagLinearSize)
        WriteUInt32(copy, kLinearSizeOffset, uint32_t(DxtLevelSize(width, height, chain.bDxt1)));
    // Copies from the first kept level on, including any bytes past the chain.
    std::memcpy(copy + kSize, bytes + kSize + dropped, newSize - kSize);
    // Data now points into Storage, so it stays valid only while this result's Storage does.
    result.Data.pData = copy;
    result.Data.uSize = newSize;
    return result;
}

ComRef<IDirect3DTexture9> LoadTextureFromMemory(const TextureData& data, const TextureLoadDesc& desc,
                                                uint32_t mipLevels, D3DFORMAT format)
{
    if (!AcceptDdsImage(data.pData, data.uSize, desc.strName))
        return nullptr;
    SkippedDdsData source;
    // source holds any skipped copy through both creation attempts below.
    source.Data = data;
    if (desc.iMipSkip != 0)
        source = SkipDdsMipLevels(data.pData, data.uSize, desc.iMipSkip);

    CDeviceManager* manager = CDeviceManager::GetInstance();
    if (!manager)
        return nullptr;
    const DWORD filter = GetTextureLoadFilter();
    ComRef<IDirect3DTexture9> texture;
    HRESULT hr = manager->CreateTextureFromFileInMemoryEx(source.Data.pData, source.Data.uSize, desc.uWidth,
                                                          desc.uHeight, mipLevels, format, filter, D3DX_DEFAULT,
                                                          nullptr, &texture);
    if (SUCCEEDED(hr) && texture)
    {
        CountTexture(texture.Get());
        return texture;
    }
    LogPrint(GlobalLog, "Error loading texture %s: %s\n", desc.strName.c_str(), DXGetErrorString9A(hr));
    // 4096x1024 is retried at 2048x512; 1024x1024 is not retried.
    if (desc.uWidth < kHalfSizeRetryFrom && desc.uHeight < kHalfSizeRetryFrom)
        return nullptr;

    // Same bytes, level count, format and filter; only the requested sides are halved.
    hr = manager->CreateTextureFromFileInMemoryEx(source.Data.pData, source.Data.uSize, desc.uWidth / 2,
                                                  desc.uHeight / 2, mipLevels, format, filter, D3DX_DEFAULT, nullptr,
                                                  &texture);
    if (SUCCEEDED(hr) && texture)
    {
        LogPrint(GlobalLog, "Trying to load half sized texture: %s\n", "SUCCEEDED");
        CountTexture(texture.Get());
        return texture;
    }
    LogPrint(GlobalLog, "Trying to load half sized texture: %s\n", "FAILED");
    LogPrint(GlobalLog, "Error: %s\n", DXGetErrorString9A(hr));
    return nullptr;
}
