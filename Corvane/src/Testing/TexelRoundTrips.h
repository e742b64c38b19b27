// The quantisation of one colour in every supported texel format, shared by the texel tests.
#pragma once

#include "Engine/Graphics/TexelColor.h"

#include <cstdint>
#include <vector>

struct TexelRoundTrip
{
    D3DFORMAT format;
    D3DXCOLOR written;
    std::vector<uint8_t> texel; // little-endian bytes after writing into zeroed memory
    D3DXCOLOR read;
};

// What one colour becomes in each format, and what reading it back gives (the quantised colour;
// channels the format lacks read as 0, X bits read as alpha).
inline std::vector<TexelRoundTrip> TexelRoundTrips()
{
    const D3DXCOLOR c(1.0f, 0.5f, 0.25f, 0.75f);
    return {
        {D3DFMT_R8G8B8, c, {63, 127, 255}, {1.0f, 127 / 255.0f, 63 / 255.0f, 0.0f}},
        {D3DFMT_A8R8G8B8, c, {63, 127, 255, 191}, {1.0f, 127 / 255.0f, 63 / 255.0f, 191 / 255.0f}},
        {D3DFMT_X8R8G8B8, c, {63, 127, 255, 191}, {1.0f, 127 / 255.0f, 63 / 255.0f, 191 / 255.0f}},
        // red 31 << 11 | green 31 << 5 | blue 7
        {D3DFMT_R5G6B5, c, {0xE7, 0xFB}, {1.0f, 31 / 63.0f, 7 / 31.0f, 0.0f}},
        // alpha 0.75 x 1 truncates to 0
        {D3DFMT_A1R5G5B5, c, {0xE7, 0x7D}, {1.0f, 15 / 31.0f, 7 / 31.0f, 0.0f}},
        {D3DFMT_X1R5G5B5, {0.0f, 0.0f, 0.0f, 1.0f}, {0x00, 0x80}, {0.0f, 0.0f, 0.0f, 1.0f}},
        {D3DFMT_A4R4G4B4, c, {0x73, 0xBF}, {1.0f, 7 / 15.0f, 3 / 15.0f, 11 / 15.0f}},
        {D3DFMT_X4R4G4B4, c, {0x73, 0xBF}, {1.0f, 7 / 15.0f, 3 / 15.0f, 11 / 15.0f}},
        // red 7 << 5 | green 3 << 2 | blue 0, alpha byte 191
        {D3DFMT_A8R3G3B2, c, {0xEC, 191}, {1.0f, 3 / 7.0f, 0.0f, 191 / 255.0f}},
        {D3DFMT_V8U8, c, {255, 127}, {1.0f, 127 / 255.0f, 0.0f, 0.0f}},
        // U 31 | V 15 << 5 | L 15 << 10
        {D3DFMT_L6V5U5, c, {0xFF, 0x3D}, {1.0f, 15 / 31.0f, 15 / 63.0f, 0.0f}},
    };
}
