#include "Engine/Graphics/RenderTargetFormat.h"

namespace
{
constexpr D3DFORMAT kCandidates[] = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_X1R5G5B5, D3DFMT_R5G6B5};
}

bool IsRenderTargetFormatSupported(IDirect3D9* direct3D, D3DFORMAT adapterFormat, D3DFORMAT format)
{
    return direct3D && SUCCEEDED(direct3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, adapterFormat,
                                                             D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, format));
}

D3DFORMAT SelectRenderTargetFormat(IDirect3DDevice9* device)
{
    IDirect3D9* direct3D = nullptr;
    if (!device || FAILED(device->GetDirect3D(&direct3D)) || !direct3D)
        return D3DFMT_UNKNOWN;
    D3DDISPLAYMODE mode = {};
    D3DFORMAT chosen = D3DFMT_UNKNOWN;
    if (SUCCEEDED(device->GetDisplayMode(0, &mode)))
        for (const D3DFORMAT format : kCandidates)
            if (IsRenderTargetFormatSupported(direct3D, mode.Format, format))
            {
                chosen = format;
                break;
            }
    direct3D->Release();
    return chosen;
}
