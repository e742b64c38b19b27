// One texel of the supported Direct3D 9 formats to and from a colour of four floats (red, green,
// blue, alpha; 0 for nothing, 1 for full): the colour model of all processor-side texture work.
// The texture-wide operations built on the same layouts are in TextureTexels.h.
#pragma once

#include <d3d9.h>
#include <d3dx9math.h>

#include <cstdint>

// Channel mask bits of WriteTexelColor.
constexpr uint32_t kTexelRed = 1;
constexpr uint32_t kTexelGreen = 2;
constexpr uint32_t kTexelBlue = 4;
constexpr uint32_t kTexelAlpha = 8;
constexpr uint32_t kTexelColourChannels = kTexelRed | kTexelGreen | kTexelBlue;
constexpr uint32_t kTexelAllChannels = kTexelColourChannels | kTexelAlpha;

// True for the formats whose texels can be read and written here.
bool IsTexelFormatSupported(D3DFORMAT format);
// Bytes of one texel, 0 for an unsupported format.
uint32_t GetTexelSize(D3DFORMAT format);

// Each channel the format has becomes field / maximum; missing channels become 0. Returns false,
// leaving the colour as it was, when the format is not supported.
bool ReadTexelColor(const void* row, D3DFORMAT format, uint32_t x, D3DXCOLOR& colour);

// Writes the masked channels as trunc(maximum x value) computed in single precision; values are not
// clamped, so negative values leave their two's-complement bits (signed V8U8 and L6V5U5 fields) and
// values above 1 wrap. Other bits of the texel stay. Returns false, writing nothing, when the format
// is not supported.
bool WriteTexelColor(void* row, D3DFORMAT format, uint32_t x, const D3DXCOLOR& colour, uint32_t channelMask);
