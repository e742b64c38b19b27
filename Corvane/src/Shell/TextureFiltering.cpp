// The screensaver's texture sampling and default render states, and the mip levels that later
// texture loads ask for.
#include "Engine/Shell/TextureFiltering.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/TexMap.h"

#include <algorithm>
#include <iterator>

namespace
{
constexpr DWORD kSamplerCount = 8;

// Drivers of these devices blend mip levels badly: they get point mip filtering.
constexpr DWORD kPointMipDeviceIds[] = {0x0020, 0x0028, 0x0029, 0x002C, 0x002D, 0x00A0};

// A filter kind and the capability bits that allow it, best first.
struct FilterCaps
{
    D3DSAMPLERSTATETYPE state;
    DWORD anisotropic;
    DWORD linear;
    DWORD point;
};

constexpr FilterCaps kFilterCaps[] = {
    {D3DSAMP_MAGFILTER, D3DPTFILTERCAPS_MAGFANISOTROPIC, D3DPTFILTERCAPS_MAGFLINEAR, D3DPTFILTERCAPS_MAGFPOINT},
    {D3DSAMP_MINFILTER, D3DPTFILTERCAPS_MINFANISOTROPIC, D3DPTFILTERCAPS_MINFLINEAR, D3DPTFILTERCAPS_MINFPOINT},
};

const struct
{
    D3DRENDERSTATETYPE state;
    DWORD value;
} kDefaultRenderStates[] = {
    {D3DRS_NORMALIZENORMALS, TRUE},
    {D3DRS_DITHERENABLE, FALSE},
    {D3DRS_SPECULARENABLE, FALSE},
    {D3DRS_ZENABLE, D3DZB_TRUE},
    {D3DRS_LIGHTING, TRUE},
    {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
    {D3DRS_ALPHABLENDENABLE, TRUE},
    {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
    {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
    {D3DRS_FOGENABLE, FALSE},
    {D3DRS_CLIPPING, TRUE},
    {D3DRS_RANGEFOGENABLE, TRUE},
    {D3DRS_ALPHATESTENABLE, TRUE},
    {D3DRS_ALPHAFUNC, D3DCMP_GREATER},
    {D3DRS_ALPHAREF, 0},
};

// The best filter the capabilities allow; 0 when they allow none, which leaves the state alone.
DWORD BestFilter(const FilterCaps& caps, DWORD filterCaps, bool anisotropicAllowed)
{
    if (anisotropicAllowed && (filterCaps & caps.anisotropic))
        return D3DTEXF_ANISOTROPIC;
    if (filterCaps & caps.linear)
        return D3DTEXF_LINEAR;
    if (filterCaps & caps.point)
        return D3DTEXF_POINT;
    return D3DTEXF_NONE;
}

bool IsPointMipDevice(DWORD deviceId)
{
    return std::find(std::begin(kPointMipDeviceIds), std::end(kPointMipDeviceIds), deviceId) !=
           std::end(kPointMipDeviceIds);
}

DWORD MipFilterFor(const D3DCAPS9& caps, DWORD deviceId)
{
    if (!(caps.TextureCaps & D3DPTEXTURECAPS_MIPMAP))
        return D3DTEXF_NONE;
    if ((caps.TextureFilterCaps & D3DPTFILTERCAPS_MIPFLINEAR) && !IsPointMipDevice(deviceId))
        return D3DTEXF_LINEAR;
    if (caps.TextureFilterCaps & D3DPTFILTERCAPS_MIPFPOINT)
        return D3DTEXF_POINT;
    return D3DTEXF_NONE;
}
}  // namespace

void ApplyTextureFiltering(CDeviceManager& manager, const D3DCAPS9& caps, DWORD deviceId, bool anisotropicAllowed,
                           float mipMapNumber)
{
    for (DWORD sampler = 0; sampler < kSamplerCount; ++sampler)
    {
        for (const FilterCaps& filter : kFilterCaps)
        {
            const DWORD best = BestFilter(filter, caps.TextureFilterCaps, anisotropicAllowed);
            if (best != D3DTEXF_NONE)
                manager.SetSamplerState(sampler, filter.state, best);
        }
    }

    const DWORD mipFilter = MipFilterFor(caps, deviceId);
    if (mipFilter != D3DTEXF_NONE)
    {
        for (DWORD sampler = 0; sampler < kSamplerCount; ++sampler)
            manager.SetSamplerState(sampler, D3DSAMP_MIPFILTER, mipFilter);
    }

    for (const auto& state : kDefaultRenderStates)
        manager.SetRenderState(state.state, state.value);

    // 0 asks Direct3D for the whole mip chain.
    const uint32_t mipLevels = static_cast<uint32_t>(std::max(0.0f, mipMapNumber));
    DiffuseMap::MipLevels = mipLevels;
    DiffuseAlphaMap::MipLevels = mipLevels;
    AlphaMap::MipLevels = mipLevels;
    LightMap::MipLevels = mipLevels;
}
