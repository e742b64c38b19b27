// Colours as four floats r, g, b, a (nominally 0 to 1) packed into a Direct3D colour, channel by
// channel: 255 at 1 or above, 0 at 0 or below, otherwise the integer part of channel x 255 + 0.5.
// Every overlay and debug drawing packs its colours so.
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

// The plain colours of the debug drawings (axes, normals, boxes).
namespace DebugColor
{
constexpr float kRed[4] = {1, 0, 0, 1};
constexpr float kGreen[4] = {0, 1, 0, 1};
constexpr float kBlue[4] = {0, 0, 1, 1};
constexpr float kWhite[4] = {1, 1, 1, 1};
}  // namespace DebugColor
