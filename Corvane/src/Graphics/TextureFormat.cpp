/*
 * Picks texture formats the adapter can create and rewrites locked texture levels in place, either
 * deriving alpha from colour or merging a diffuse texture's colour into an alpha texture. Format
 * checks go through one process-wide state that keeps a Direct3D object and its adapter-0 desktop
 * mode, refreshed from a device on first use or on request. The Select functions walk per-desktop
 * preference lists through that check. The texel routines use masks and shifts that
 * GetPixelFormatInfo builds from each format's alpha-processing layout, and they only write 16- or
 * 32-bit texels.
 */
#include "Engine/Graphics/TextureFormat.h"

#include "Engine/Utils/ComRef.h"
#include "Engine/Utils/Singleton.h"

#include "Graphics/FormatTable.h"
#include "TexMapErrors.h"

#include <cstring>
#include <initializer_list>

namespace
{
// Example: red of A8R3G3B2, three bits at shift 5, gives 7 << 5 = 0xE0; a field with no bits gives
// 0.
uint32_t FieldMask(const TexelField& field)
{
    return field.Max() << field.shift;
}

// The Direct3D object and desktop mode that format checks are made against, kept for the process
// (its one reference to the Direct3D object outlives the device that gave it).
class CFormatCheckState : public singleton<CFormatCheckState>
{
public:
    // After a failed GetDirect3D the object is cleared and the mode left zeroed, yet the state
    // still counts as known, so later checks without a refresh report unsupported.
    void Refresh(IDirect3DDevice9* device)
    {
        if (FAILED(device->GetDirect3D(&m_Direct3D)))
            m_Direct3D.Reset();
        m_DisplayMode = D3DDISPLAYMODE{};
        if (m_Direct3D)
            m_Direct3D->GetAdapterDisplayMode(0, &m_DisplayMode);
        m_bKnown = true;
    }

    bool IsKnown() const { return m_bKnown; }

    // Asks for a usage-0 texture on the HAL device of adapter 0, with the kept desktop format as
    // adapter format; false while no Direct3D object is held.
    bool IsSupported(D3DFORMAT format) const
    {
        return m_Direct3D && SUCCEEDED(m_Direct3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, m_DisplayMode.Format, 0,
                                                                     D3DRTYPE_TEXTURE, format));
    }

private:
    ComRef<IDirect3D9> m_Direct3D;
    D3DDISPLAYMODE m_DisplayMode{};
    bool m_bKnown = false;
};

struct SCandidate
{
    D3DFORMAT Format;
    // Set on a candidate to make its check refresh the kept state from the device first.
    bool bRefresh;
};

// Returns the first supported candidate, or D3DFMT_UNKNOWN for a null device or when none passes.
// The list follows the device's current mode: R5G6B5 picks desktop16, and anything else picks
// desktopOther, including a zeroed mode after a failed query. The checks themselves use the kept
// mode.
D3DFORMAT SelectFirstSupported(IDirect3DDevice9* device, std::initializer_list<SCandidate> desktop16,
                               std::initializer_list<SCandidate> desktopOther)
{
    if (!device)
        return D3DFMT_UNKNOWN;
    D3DDISPLAYMODE mode{};
    device->GetDisplayMode(0, &mode);
    for (const SCandidate& candidate : mode.Format == D3DFMT_R5G6B5 ? desktop16 : desktopOther)
        if (IsTextureFormatSupported(device, candidate.Format, candidate.bRefresh))
            return candidate.Format;
    return D3DFMT_UNKNOWN;
}

// Any width but 32 or 16 reads a single byte, which is how an 8-bit diffuse texel is read.
uint32_t ReadTexel(const uint8_t* row, uint32_t x, uint32_t bits)
{
    switch (bits)
    {
    case 32: {
        uint32_t texel;
        std::memcpy(&texel, row + x * 4, 4);
        return texel;
    }
    case 16: {
        uint16_t texel;
        std::memcpy(&texel, row + x * 2, 2);
        return texel;
    }
    default:
        return row[x];
    }
}

// Other widths write nothing; both level loops return earlier for such a destination.
void WriteTexel(uint8_t* row, uint32_t x, uint32_t bits, uint32_t texel)
{
    if (bits == 32)
        std::memcpy(row + x * 4, &texel, 4);
    else if (bits == 16)
    {
        const uint16_t narrow = static_cast<uint16_t>(texel);
        std::memcpy(row + x * 2, &narrow, 2);
    }
}

// Raw, not normalised: 0x001E3C5A with mask 0x00FF0000 and shift 16 gives 30.
uint32_t Field(uint32_t texel, uint32_t mask, uint32_t shift)
{
    return (texel & mask) >> shift;
}

// Integer mean of the raw colour values, so (30, 60, 90) gives 60. With threshold, a mean below 5
// gives 0 and any other mean gives the alpha field's maximum. Without it the mean is returned, and
// the caller's mask keeps only what fits the alpha field.
uint32_t AlphaFromColor(const PixelFormatInfo& info, uint32_t texel, bool threshold)
{
    const uint32_t mean = (Field(texel, info.uRedMask, info.uRedShift) + Field(texel, info.uGreenMask, info.uGreenShift) +
                           Field(texel, info.uBlueMask, info.uBlueShift)) / 3;
    if (!threshold)
        return mean;
    return mean < 5 ? 0 : info.uAlphaMask >> info.uAlphaShift;
}

// With an alpha mask of zero, each texel is written back unchanged.
void MakeLevelAlphaFromColor(const PixelFormatInfo& info, const D3DSURFACE_DESC& desc, const D3DLOCKED_RECT& locked,
                             bool threshold)
{
    if (info.uBits != 32 && info.uBits != 16)
        return;
    for (uint32_t y = 0; y < desc.Height; ++y)
    {
        // Rows are stepped by the lock's pitch, not by width times texel size.
        uint8_t* row = static_cast<uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch;
        for (uint32_t x = 0; x < desc.Width; ++x)
        {
            const uint32_t texel = ReadTexel(row, x, info.uBits);
            const uint32_t alpha = AlphaFromColor(info, texel, threshold);
            WriteTexel(row, x, info.uBits, (texel & ~info.uAlphaMask) | ((alpha << info.uAlphaShift) & info.uAlphaMask));
        }
    }
}

// Equal width and masks let texels merge bit for bit.
bool IsSameLayout(const PixelFormatInfo& a, const PixelFormatInfo& b)
{
    return a.uBits == b.uBits && a.uAlphaMask == b.uAlphaMask && a.uRedMask == b.uRedMask &&
           a.uGreenMask == b.uGreenMask && a.uBlueMask == b.uBlueMask;
}

// Float scale then truncation: 128 of 255 becomes 128 / 255 × 15 = 7.53, kept as 7 of 15. A
// missing source or target field gives 0.
uint32_t ScaleField(uint32_t texel, uint32_t mask, uint32_t shift, uint32_t toMask, uint32_t toShift)
{
    const uint32_t maximum = mask >> shift;
    if (maximum == 0)
        return 0;
    const uint32_t toMaximum = toMask >> toShift;
    const float scaled = static_cast<float>(Field(texel, mask, shift)) / static_cast<float>(maximum) *
                         static_cast<float>(toMaximum);
    return (static_cast<uint32_t>(scaled) << toShift) & toMask;
}

// With the same layout, every non-alpha bit comes from the diffuse texel. Otherwise each colour is
// rescaled and bits outside the four alpha-texture fields come out zero.
uint32_t CombineTexel(const PixelFormatInfo& alphaInfo, uint32_t alphaTexel, const PixelFormatInfo& diffuseInfo,
                      uint32_t diffuseTexel)
{
    if (IsSameLayout(alphaInfo, diffuseInfo))
        return (alphaTexel & alphaInfo.uAlphaMask) | (diffuseTexel & ~alphaInfo.uAlphaMask);
    return (alphaTexel & alphaInfo.uAlphaMask) |
           ScaleField(diffuseTexel, diffuseInfo.uRedMask, diffuseInfo.uRedShift, alphaInfo.uRedMask, alphaInfo.uRedShift) |
           ScaleField(diffuseTexel, diffuseInfo.uGreenMask, diffuseInfo.uGreenShift, alphaInfo.uGreenMask,
                      alphaInfo.uGreenShift) |
           ScaleField(diffuseTexel, diffuseInfo.uBlueMask, diffuseInfo.uBlueShift, alphaInfo.uBlueMask,
                      alphaInfo.uBlueShift);
}

// Writes into the alpha level; the size comes from the diffuse description, which the caller has
// matched to the alpha level.
void CombineLevel(const PixelFormatInfo& alphaInfo, const D3DLOCKED_RECT& alphaLocked,
                  const PixelFormatInfo& diffuseInfo, const D3DLOCKED_RECT& diffuseLocked, const D3DSURFACE_DESC& desc)
{
    if (alphaInfo.uBits != 32 && alphaInfo.uBits != 16)
        return;
    for (uint32_t y = 0; y < desc.Height; ++y)
    {
        uint8_t* alphaRow = static_cast<uint8_t*>(alphaLocked.pBits) + static_cast<size_t>(y) * alphaLocked.Pitch;
        const uint8_t* diffuseRow =
            static_cast<const uint8_t*>(diffuseLocked.pBits) + static_cast<size_t>(y) * diffuseLocked.Pitch;
        for (uint32_t x = 0; x < desc.Width; ++x)
        {
            const uint32_t combined = CombineTexel(alphaInfo, ReadTexel(alphaRow, x, alphaInfo.uBits), diffuseInfo,
                                                   ReadTexel(diffuseRow, x, diffuseInfo.uBits));
            WriteTexel(alphaRow, x, alphaInfo.uBits, combined);
        }
    }
}
}  // namespace

// A format with no record or no alpha-processing layout gives a zeroed info, whose uBits of 0
// callers treat as refusal. Index 3 is alpha in the layout's red, green, blue, alpha order.
PixelFormatInfo GetPixelFormatInfo(D3DFORMAT format)
{
    const SFormatRecord* const record = FindFormatRecord(format);
    const TexelLayout* const layout = record ? record->pAlphaProcessing : nullptr;
    if (!layout)
        return PixelFormatInfo{};
    const TexelField(&channel)[4] = layout->channel;
    PixelFormatInfo info;
    info.uBits = layout->bytes * 8;
    info.uAlphaMask = FieldMask(channel[3]);
    info.uAlphaShift = channel[3].shift;
    info.uRedMask = FieldMask(channel[0]);
    info.uRedShift = channel[0].shift;
    info.uGreenMask = FieldMask(channel[1]);
    info.uGreenShift = channel[1].shift;
    info.uBlueMask = FieldMask(channel[2]);
    info.uBlueShift = channel[2].shift;
    return info;
}

// With a null device nothing refreshes, so before any refresh every check reports unsupported.
bool IsTextureFormatSupported(IDirect3DDevice9* device, D3DFORMAT format, bool refresh)
{
    CFormatCheckState* const state = CFormatCheckState::GetInstance();
    if (!state)
        return false;
    if (device && (refresh || !state->IsKnown()))
        state->Refresh(device);
    return state->IsSupported(format);
}

// The 16-bit formats come before A8R8G8B8 on a 16-bit desktop and after it on any other.
D3DFORMAT SelectAlphaTextureFormat(IDirect3DDevice9* device)
{
    return SelectFirstSupported(
        device, {{D3DFMT_A4R4G4B4, false}, {D3DFMT_A8R3G3B2, false}, {D3DFMT_A8R8G8B8, false}},
        {{D3DFMT_A8R8G8B8, false}, {D3DFMT_A8R3G3B2, false}, {D3DFMT_A4R4G4B4, false}});
}

// Unlike the alpha selection, A8R8G8B8 is never offered on a 16-bit desktop.
D3DFORMAT SelectDiffuseAlphaTextureFormat(IDirect3DDevice9* device)
{
    return SelectFirstSupported(device, {{D3DFMT_A4R4G4B4, false}, {D3DFMT_A8R3G3B2, false}},
                                {{D3DFMT_A8R8G8B8, false}, {D3DFMT_A4R4G4B4, false}, {D3DFMT_A8R3G3B2, false}});
}

// On a 16-bit desktop the first check refreshes the kept state; R8G8B8 is tried only on other
// desktops.
D3DFORMAT SelectOpaqueTextureFormat(IDirect3DDevice9* device)
{
    return SelectFirstSupported(
        device, {{D3DFMT_X8R8G8B8, true}, {D3DFMT_R5G6B5, false}, {D3DFMT_X1R5G5B5, false}, {D3DFMT_R3G3B2, false}},
        {{D3DFMT_X8R8G8B8, false},
         {D3DFMT_R8G8B8, false},
         {D3DFMT_R5G6B5, false},
         {D3DFMT_X1R5G5B5, false},
         {D3DFMT_R3G3B2, false}});
}

// On a 16-bit desktop the first check refreshes the kept state. Other desktops try only A8R8G8B8
// and X8R8G8B8, so no 16-bit format is chosen there.
D3DFORMAT SelectLightMapTextureFormat(IDirect3DDevice9* device)
{
    return SelectFirstSupported(device,
                                {{D3DFMT_A8R8G8B8, true},
                                 {D3DFMT_A4R4G4B4, false},
                                 {D3DFMT_R5G6B5, false},
                                 {D3DFMT_X1R5G5B5, false},
                                 {D3DFMT_R3G3B2, false}},
                                {{D3DFMT_A8R8G8B8, false}, {D3DFMT_X8R8G8B8, false}});
}

// An unknown format logs and returns, leaving later levels untouched; a level that fails to lock
// is logged and skipped.
void MakeAlphaFromColor(IDirect3DTexture9* texture, bool threshold)
{
    if (!texture)
        return;
    const DWORD levels = texture->GetLevelCount();
    for (DWORD level = 0; level < levels; ++level)
    {
        D3DSURFACE_DESC desc{};
        texture->GetLevelDesc(level, &desc);
        const PixelFormatInfo info = GetPixelFormatInfo(desc.Format);
        if (info.uBits == 0)
        {
            LogTexMapError(kTexMapLineUnknownAlphaFormat);
            return;
        }
        D3DLOCKED_RECT locked{};
        if (FAILED(texture->LockRect(level, &locked, nullptr, 0)))
        {
            LogTexMapError(kTexMapLineAlphaLevelLock);
            continue;
        }
        MakeLevelAlphaFromColor(info, desc, locked, threshold);
        texture->UnlockRect(level);
    }
}

// Level count comes from the diffuse texture. A size mismatch or an unknown format logs and
// returns, leaving earlier levels already combined. A diffuse lock failure is logged and that
// level is skipped. An alpha lock failure unlocks the diffuse level and skips it without a log.
void CombineDiffuseAndAlpha(const std::string& alphaName, const std::string& diffuseName,
                            IDirect3DTexture9* alphaTexture, IDirect3DTexture9* diffuseTexture)
{
    if (!alphaTexture || !diffuseTexture)
        return;
    const DWORD levels = diffuseTexture->GetLevelCount();
    for (DWORD level = 0; level < levels; ++level)
    {
        D3DSURFACE_DESC diffuseDesc{};
        D3DSURFACE_DESC alphaDesc{};
        diffuseTexture->GetLevelDesc(level, &diffuseDesc);
        // An alpha texture with fewer levels has no level of this size.
        if (FAILED(alphaTexture->GetLevelDesc(level, &alphaDesc)) || alphaDesc.Width != diffuseDesc.Width ||
            alphaDesc.Height != diffuseDesc.Height)
        {
            LogPrint(GlobalLog, "Error: Diffuse and alpha surfaces has not equal size!\n");
            LogPrint(GlobalLog, "\tAlpha: %s\n", alphaName.c_str());
            LogPrint(GlobalLog, "\tDiffuse: %s\n", diffuseName.c_str());
            return;
        }
        const PixelFormatInfo diffuseInfo = GetPixelFormatInfo(diffuseDesc.Format);
        if (diffuseInfo.uBits == 0)
        {
            LogTexMapError(kTexMapLineUnknownDiffuseFormat);
            return;
        }
        const PixelFormatInfo alphaInfo = GetPixelFormatInfo(alphaDesc.Format);
        if (alphaInfo.uBits == 0)
        {
            LogTexMapError(kTexMapLineUnknownCombinedAlphaFormat);
            return;
        }
        D3DLOCKED_RECT diffuseLocked{};
        if (FAILED(diffuseTexture->LockRect(level, &diffuseLocked, nullptr, 0)))
        {
            LogTexMapError(kTexMapLineDiffuseLevelLock);
            continue;
        }
        D3DLOCKED_RECT alphaLocked{};
        if (FAILED(alphaTexture->LockRect(level, &alphaLocked, nullptr, 0)))
        {
            diffuseTexture->UnlockRect(level);
            continue;
        }
        CombineLevel(alphaInfo, alphaLocked, diffuseInfo, diffuseLocked, diffuseDesc);
        alphaTexture->UnlockRect(level);
        diffuseTexture->UnlockRect(level);
    }
}
