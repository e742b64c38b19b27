// What the screen-space overlays share: colours as four floats r, g, b, a (nominally 0 to 1) packed
// into a Direct3D colour and the text vertex. Their draw states are Graphics/ScreenDrawStates.h.
#pragma once

#include <windows.h>
#include <d3d9.h>

inline DWORD ChannelToByte(float channel)
{
    if (channel >= 1.0f)
        return 255;
    if (channel <= 0.0f)
        return 0;
    return DWORD(channel * 255.0f + 0.5f);
}

inline D3DCOLOR ColorToD3D(float r, float g, float b, float a)
{
    return (ChannelToByte(a) << 24) | (ChannelToByte(r) << 16) | (ChannelToByte(g) << 8) | ChannelToByte(b);
}

inline D3DCOLOR ColorToD3D(const float* rgba)
{
    return ColorToD3D(rgba[0], rgba[1], rgba[2], rgba[3]);
}

// The pre-transformed, coloured, textured vertex of screen-space text (FVF 0x144).
struct ScreenTextVertex
{
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};
static_assert(sizeof(ScreenTextVertex) == 28, "text vertices are 28 bytes");
constexpr DWORD kScreenTextFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
