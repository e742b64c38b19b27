// What the screen-space overlays share: colours as four floats r, g, b, a (nominally 0 to 1) packed
// into a Direct3D colour and the text vertex. Their draw states are Graphics/ScreenDrawStates.h.
#pragma once

#include "Engine/Overlay/OverlayColor.h"

#include <windows.h>
#include <d3d9.h>

// The pre-transformed, coloured, textured vertex of screen-space text (FVF 0x144).
struct ScreenTextVertex
{
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};
static_assert(sizeof(ScreenTextVertex) == 28, "text vertices are 28 bytes");
constexpr DWORD kScreenTextFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
