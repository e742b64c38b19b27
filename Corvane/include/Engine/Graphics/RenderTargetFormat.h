// The colour format of offscreen render targets: the first of X8R8G8B8, A8R8G8B8, X1R5G5B5 and
// R5G6B5 that the adapter can render into as a texture in the current display mode.
#pragma once

#include <d3d9.h>

// D3DFMT_UNKNOWN (0) when none of them can be used.
D3DFORMAT SelectRenderTargetFormat(IDirect3DDevice9* device);
bool IsRenderTargetFormatSupported(IDirect3D9* direct3D, D3DFORMAT adapterFormat, D3DFORMAT format);
