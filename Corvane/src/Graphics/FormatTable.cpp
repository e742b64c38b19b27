#include "Graphics/FormatTable.h"

namespace
{
// Columns: the format, its name, the bytes the memory figures count per group of texels and the
// group's size, the texel code's layout, the alpha processing's layout. The memory figures count
// DXT1 in whole 4x4 blocks of 8 bytes and the other DXT formats at a byte a texel; the texel code
// reads and writes the X bits of X formats as alpha, the alpha processing does so only for
// X8R8G8B8 (whose unused byte takes the alpha) and reads A8 as alpha alone.
constexpr SFormatRecord kFormats[] = {
    {D3DFMT_UNKNOWN, "D3DFMT_UNKNOWN", 0, 1, nullptr, nullptr},
    {D3DFMT_R8G8B8, "D3DFMT_R8G8B8", 0, 1, &kLayoutR8G8B8, nullptr},
    {D3DFMT_A8R8G8B8, "D3DFMT_A8R8G8B8", 4, 1, &kLayoutA8R8G8B8, &kLayoutA8R8G8B8},
    {D3DFMT_X8R8G8B8, "D3DFMT_X8R8G8B8", 4, 1, &kLayoutA8R8G8B8, &kLayoutA8R8G8B8},
    {D3DFMT_R5G6B5, "D3DFMT_R5G6B5", 2, 1, &kLayoutR5G6B5, &kLayoutR5G6B5},
    {D3DFMT_X1R5G5B5, "D3DFMT_X1R5G5B5", 0, 1, &kLayoutA1R5G5B5, &kLayoutX1R5G5B5},
    {D3DFMT_A1R5G5B5, "D3DFMT_A1R5G5B5", 2, 1, &kLayoutA1R5G5B5, nullptr},
    {D3DFMT_A4R4G4B4, "D3DFMT_A4R4G4B4", 2, 1, &kLayoutA4R4G4B4, &kLayoutA4R4G4B4},
    {D3DFMT_R3G3B2, "D3DFMT_R3G3B2", 0, 1, nullptr, nullptr},
    {D3DFMT_A8, "D3DFMT_A8", 0, 1, nullptr, &kLayoutA8},
    {D3DFMT_A8R3G3B2, "D3DFMT_A8R3G3B2", 0, 1, &kLayoutA8R3G3B2, &kLayoutA8R3G3B2},
    {D3DFMT_X4R4G4B4, "D3DFMT_X4R4G4B4", 0, 1, &kLayoutA4R4G4B4, nullptr},
    {D3DFMT_A8P8, "D3DFMT_A8P8", 0, 1, nullptr, nullptr},
    {D3DFMT_P8, "D3DFMT_P8", 0, 1, nullptr, nullptr},
    {D3DFMT_L8, "D3DFMT_L8", 0, 1, nullptr, nullptr},
    {D3DFMT_A8L8, "D3DFMT_A8L8", 0, 1, nullptr, nullptr},
    {D3DFMT_A4L4, "D3DFMT_A4L4", 0, 1, nullptr, nullptr},
    {D3DFMT_V8U8, "D3DFMT_V8U8", 0, 1, &kLayoutV8U8, nullptr},
    {D3DFMT_L6V5U5, "D3DFMT_L6V5U5", 0, 1, &kLayoutL6V5U5, nullptr},
    {D3DFMT_X8L8V8U8, "D3DFMT_X8L8V8U8", 0, 1, nullptr, nullptr},
    {D3DFMT_Q8W8V8U8, "D3DFMT_Q8W8V8U8", 0, 1, nullptr, nullptr},
    {D3DFMT_V16U16, "D3DFMT_V16U16", 0, 1, nullptr, nullptr},
    {D3DFMT_UYVY, "D3DFMT_UYVY", 0, 1, nullptr, nullptr},
    {D3DFMT_YUY2, "D3DFMT_YUY2", 0, 1, nullptr, nullptr},
    {D3DFMT_DXT1, "D3DFMT_DXT1", 8, 16, nullptr, nullptr},
    {D3DFMT_DXT2, "D3DFMT_DXT2", 1, 1, nullptr, nullptr},
    {D3DFMT_DXT3, "D3DFMT_DXT3", 1, 1, nullptr, nullptr},
    {D3DFMT_DXT4, "D3DFMT_DXT4", 1, 1, nullptr, nullptr},
    {D3DFMT_DXT5, "D3DFMT_DXT5", 1, 1, nullptr, nullptr},
    {D3DFMT_D16_LOCKABLE, "D3DFMT_D16_LOCKABLE", 0, 1, nullptr, nullptr},
    {D3DFMT_D32, "D3DFMT_D32", 0, 1, nullptr, nullptr},
    {D3DFMT_D15S1, "D3DFMT_D15S1", 0, 1, nullptr, nullptr},
    {D3DFMT_D24S8, "D3DFMT_D24S8", 4, 1, nullptr, nullptr},
    {D3DFMT_D16, "D3DFMT_D16", 0, 1, nullptr, nullptr},
    {D3DFMT_D24X8, "D3DFMT_D24X8", 4, 1, nullptr, nullptr},
    {D3DFMT_D24X4S4, "D3DFMT_D24X4S4", 0, 1, nullptr, nullptr},
    {D3DFMT_VERTEXDATA, "D3DFMT_VERTEXDATA", 0, 1, nullptr, nullptr},
    {D3DFMT_INDEX16, "D3DFMT_INDEX16", 0, 1, nullptr, nullptr},
    {D3DFMT_INDEX32, "D3DFMT_INDEX32", 0, 1, nullptr, nullptr},
    {D3DFMT_D32_LOCKABLE, "D3DFMT_D32_LOCKABLE", 0, 1, nullptr, nullptr},
    {D3DFMT_S8_LOCKABLE, "D3DFMT_S8_LOCKABLE", 0, 1, nullptr, nullptr},
    {D3DFMT_L16, "D3DFMT_L16", 0, 1, nullptr, nullptr},
    {D3DFMT_Q16W16V16U16, "D3DFMT_Q16W16V16U16", 0, 1, nullptr, nullptr},
    {D3DFMT_MULTI2_ARGB8, "D3DFMT_MULTI2_ARGB8", 0, 1, nullptr, nullptr},
    {D3DFMT_R16F, "D3DFMT_R16F", 2, 1, nullptr, nullptr},
    {D3DFMT_G16R16F, "D3DFMT_G16R16F", 4, 1, nullptr, nullptr},
    {D3DFMT_A16B16G16R16F, "D3DFMT_A16B16G16R16F", 0, 1, nullptr, nullptr},
    {D3DFMT_R32F, "D3DFMT_R32F", 0, 1, nullptr, nullptr},
    {D3DFMT_G32R32F, "D3DFMT_G32R32F", 0, 1, nullptr, nullptr},
    {D3DFMT_A32B32G32R32F, "D3DFMT_A32B32G32R32F", 0, 1, nullptr, nullptr},
    {D3DFMT_CxV8U8, "D3DFMT_CxV8U8", 0, 1, nullptr, nullptr},
};
}  // namespace

const SFormatRecord* FindFormatRecord(D3DFORMAT format)
{
    for (const SFormatRecord& record : kFormats)
        if (record.eFormat == format)
            return &record;
    return nullptr;
}
