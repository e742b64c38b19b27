/*
 * Reads and writes texel x of a row as four float channels, for formats whose format-table record
 * has a texel layout. Each call finds the layout, offsets x times its byte size into the row and
 * runs the layout codec. Without a layout it returns false or 0 and touches nothing.
 */
#include "Engine/Graphics/TexelColor.h"

#include "Graphics/FormatTable.h"
#include "Graphics/TexelLayout.h"

const TexelLayout* FindTexelLayout(D3DFORMAT format)
{
    const SFormatRecord* const record = FindFormatRecord(format);
    return record ? record->pTexels : nullptr;
}

bool IsTexelFormatSupported(D3DFORMAT format)
{
    return FindTexelLayout(format) != nullptr;
}

uint32_t GetTexelSize(D3DFORMAT format)
{
    const TexelLayout* layout = FindTexelLayout(format);
    return layout ? layout->bytes : 0;
}

bool ReadTexelColor(const void* row, D3DFORMAT format, uint32_t x, D3DXCOLOR& colour)
{
    const TexelLayout* layout = FindTexelLayout(format);
    if (!layout)
        return false;
    float rgba[4];
    DecodeTexel(*layout, static_cast<const uint8_t*>(row) + size_t(x) * layout->bytes, rgba);
    colour = D3DXCOLOR(rgba[0], rgba[1], rgba[2], rgba[3]);
    return true;
}

bool WriteTexelColor(void* row, D3DFORMAT format, uint32_t x, const D3DXCOLOR& colour, uint32_t channelMask)
{
    const TexelLayout* layout = FindTexelLayout(format);
    if (!layout)
        return false;
    const float rgba[4] = {colour.r, colour.g, colour.b, colour.a};
    // The codec loads the texel first, so masked-out channels and channels the layout lacks keep
    // their bits.
    EncodeTexel(*layout, static_cast<uint8_t*>(row) + size_t(x) * layout->bytes, rgba, channelMask);
    return true;
}
