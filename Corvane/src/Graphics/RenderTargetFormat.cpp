/*
 * Picks a colour format for render-target textures by asking Direct3D whether each candidate can
 * be rendered into on the first adapter's hardware device in the current display mode. With no
 * device, Direct3D object or display mode, the result is D3DFMT_UNKNOWN.
 */
#include "Engine/Graphics/RenderTargetFormat.h"

#include "Engine/Utils/ComRef.h"

namespace
{
// Tried in this order, so the first supported format wins.
constexpr D3DFORMAT kCandidates[] = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_X1R5G5B5, D3DFMT_R5G6B5};
}

bool IsRenderTargetFormatSupported(IDirect3D9* direct3D, D3DFORMAT adapterFormat, D3DFORMAT format)
{
    return direct3D && SUCCEEDED(direct3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, adapterFormat,
                                                             D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, format));
}

D3DFORMAT SelectRenderTargetFormat(IDirect3DDevice9* device)
{
    ComRef<IDirect3D9> direct3D;
    if (!device || FAILED(device->GetDirect3D(&direct3D)) || !direct3D)
        return D3DFMT_UNKNOWN;
    D3DDISPLAYMODE mode = {};
    if (FAILED(device->GetDisplayMode(0, &mode)))
        return D3DFMT_UNKNOWN;
    for (const D3DFORMAT format : kCandidates)
        if (IsRenderTargetFormatSupported(direct3D.Get(), mode.Format, format))
            return format;
    return D3DFMT_UNKNOWN;
}
