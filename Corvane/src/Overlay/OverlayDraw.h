// What the screen-space overlays share: colours as four floats r, g, b, a (nominally 0 to 1) packed
// into a Direct3D colour, the text vertex, and the texture stages of their draws.
#pragma once

#include "Engine/Overlay/OverlayColor.h"

#include <windows.h>
#include <d3d9.h>

class CDeviceManager;

// The pre-transformed, coloured, textured vertex of screen-space text (FVF 0x144).
struct ScreenTextVertex
{
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};
static_assert(sizeof(ScreenTextVertex) == 28, "text vertices are 28 bytes");
constexpr DWORD kScreenTextFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Stage 0 textured (texture times vertex colour) or untextured (the vertex colour alone); stages 1
// and 2 off.
void SetOverlayTextureStages(CDeviceManager& manager, bool textured);
