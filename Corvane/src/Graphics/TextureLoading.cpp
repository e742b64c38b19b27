#include "Engine/Graphics/TextureLoading.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/ResourceManager.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/Singleton.h"

#include <dxerr9.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace
{
class CTextureLoadSettings : public singleton<CTextureLoadSettings>
{
public:
    ITextureSizeModifier* m_pSizeModifier = nullptr;
    DWORD m_uFilter = D3DX_FILTER_TRIANGLE;
};

// The DDS file header: the magic and the 124-byte header that follows it.
constexpr uint32_t kDdsHeaderSize = 128;
constexpr uint32_t kDdsHeightOffset = 12;
constexpr uint32_t kDdsWidthOffset = 16;
constexpr uint32_t kDdsMipCountOffset = 28;
constexpr uint32_t kDdsFourCcOffset = 84;
// Sides of 2048 texels or more are worth a second try at half size.
constexpr uint32_t kHalfSizeRetryFrom = 2048;

uint32_t ReadUInt32(const uint8_t* bytes, uint32_t offset)
{
    uint32_t value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

void WriteUInt32(uint8_t* bytes, uint32_t offset, uint32_t value)
{
    std::memcpy(bytes + offset, &value, sizeof value);
}

// Bytes of one level of a DXT image: 4x4 blocks of 8 bytes (DXT1) or 16 bytes.
uint64_t DxtLevelSize(uint32_t width, uint32_t height, bool dxt1)
{
    const uint64_t blocks = static_cast<uint64_t>(std::max(1u, (width + 3) / 4)) * std::max(1u, (height + 3) / 4);
    return blocks * (dxt1 ? 8 : 16);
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
    // In single precision throughout: a halving must come out as exactly 1.
    const float reduction = static_cast<float>(imageWidth / requestedWidth);
    const float decimalLog = std::log10(reduction);
    const float levels = decimalLog * 3.321928f;
    return static_cast<int32_t>(levels);
}

SkippedDdsData SkipDdsMipLevels(const void* data, uint32_t size, int32_t count)
{
    SkippedDdsData result;
    result.Data.pData = data;
    result.Data.uSize = size;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (!bytes || size < kDdsHeaderSize || std::memcmp(bytes, "DDS ", 4) != 0 ||
        std::memcmp(bytes + kDdsFourCcOffset, "DXT", 3) != 0)
        return result;

    const bool dxt1 = bytes[kDdsFourCcOffset + 3] == '1';
    uint32_t height = ReadUInt32(bytes, kDdsHeightOffset);
    uint32_t width = ReadUInt32(bytes, kDdsWidthOffset);
    uint32_t mipCount = ReadUInt32(bytes, kDdsMipCountOffset);
    // Only levels that the file really holds are dropped: a header that promises more leaves the
    // data as they are, for D3DX to judge.
    const uint64_t available = size - kDdsHeaderSize;
    uint64_t dropped = 0;
    for (int32_t level = 0; level < count && mipCount > 1 && width > 0 && height > 0; ++level)
    {
        dropped += DxtLevelSize(width, height, dxt1);
        if (dropped >= available)
            return result;
        height /= 2;
        width /= 2;
        --mipCount;
    }
    if (dropped == 0)
        return result;

    const uint32_t newSize = static_cast<uint32_t>(size - dropped);
    result.Storage.resize(newSize);
    std::memcpy(result.Storage.data(), bytes, kDdsHeaderSize);
    WriteUInt32(result.Storage.data(), kDdsHeightOffset, height);
    WriteUInt32(result.Storage.data(), kDdsWidthOffset, width);
    WriteUInt32(result.Storage.data(), kDdsMipCountOffset, mipCount);
    std::memcpy(result.Storage.data() + kDdsHeaderSize, bytes + kDdsHeaderSize + dropped, newSize - kDdsHeaderSize);
    result.Data.pData = result.Storage.data();
    result.Data.uSize = newSize;
    return result;
}

ComRef<IDirect3DTexture9> LoadTextureFromMemory(const TextureData& data, const TextureLoadDesc& desc,
                                                uint32_t mipLevels, D3DFORMAT format)
{
    SkippedDdsData source;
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
    if (desc.uWidth < kHalfSizeRetryFrom && desc.uHeight < kHalfSizeRetryFrom)
        return nullptr;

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
