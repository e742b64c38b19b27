// Creating textures from image files held in memory: the description a texture map hands to its
// loader, creation with a retry at half size for very large images, and the dropping of top DDS mip
// levels when the application asks for a smaller texture than the file holds.
#pragma once

#include "Engine/Utils/ComRef.h"

#include <d3d9.h>

#include <cstdint>
#include <string>
#include <vector>

// Lets the application shrink the size requested for every texture (for lower quality).
class ITextureSizeModifier
{
public:
    virtual void ModifyTextureSize(const std::string& name, uint32_t& width, uint32_t& height) = 0;

protected:
    ~ITextureSizeModifier() = default;
};

// The settings every texture load reads, kept for the process; ResetSingletons brings back the
// defaults (no modifier, D3DX_FILTER_TRIANGLE).
// Not owned; null removes it.
void SetTextureSizeModifier(ITextureSizeModifier* modifier);
ITextureSizeModifier* GetTextureSizeModifier();
// The D3DX filter of the loads; returns the previous one.
DWORD SetTextureLoadFilter(DWORD filter);
DWORD GetTextureLoadFilter();

// One texture of a texture map about to be created.
struct TextureLoadDesc
{
    // 0 keeps the file's size.
    uint32_t uWidth = 0;
    uint32_t uHeight = 0;
    // As the map names it, without prefix.
    std::string strName;
    // Number of names of the map and the position of this one.
    int32_t iCount = 1;
    int32_t iIndex = 0;
    // Top DDS levels to drop before the data reach D3DX.
    int32_t iMipSkip = 0;
};

// The bytes of an image file in memory; not owned.
struct TextureData
{
    const void* pData = nullptr;
    uint32_t uSize = 0;
};

// The DDS data to create from: the given block, or a shortened copy held in Storage.
struct SkippedDdsData
{
    TextureData Data;
    std::vector<uint8_t> Storage;
};

// log2 of how much the requested width shrinks the image's own width (1 for half, 2 for a quarter);
// 0 when either width is unknown (0) or the image is not made smaller.
int32_t ComputeMipSkip(uint32_t imageWidth, uint32_t requestedWidth);

// Drops up to count top levels of DXT-compressed DDS data, rewriting the header's size and level
// count. Anything else, and data whose header promises more than the file holds, stays unchanged.
SkippedDdsData SkipDdsMipLevels(const void* data, uint32_t size, int32_t count);

// A managed texture from the data in the desc's size (or the file's), counted in the device
// manager's loaded-texture memory and registered with the resource manager. Images of 2048 texels
// or more on a side are tried once more at half size. Null, logged, on failure; a DDS whose header
// the data cannot hold (AcceptDdsImage) is refused before D3DX sees it, in one line.
ComRef<IDirect3DTexture9> LoadTextureFromMemory(const TextureData& data, const TextureLoadDesc& desc,
                                                uint32_t mipLevels, D3DFORMAT format);
