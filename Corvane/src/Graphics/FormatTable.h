// The engine's one table of format facts, a record for each Direct3D format it knows: its name in
// log lines, what the device manager's memory figures count for it, and the bit layouts that the
// processor-side texel code and the alpha processing of texture maps read. GetFormatName, the
// device manager's sizes, TexelColor.h, TextureTexels.h and TextureFormat.h all answer from it.
#pragma once

#include "Graphics/TexelLayout.h"

#include <d3d9.h>

#include <cstdint>

struct SFormatRecord
{
    D3DFORMAT eFormat;
    const char* pName;
    // The memory figures count uCountedBytes for every whole group of uCountedTexels texels; nothing
    // for a format with 0 bytes.
    uint32_t uCountedBytes;
    uint32_t uCountedTexels;
    // The layout the texel code reads and writes; null where it refuses the format.
    const TexelLayout* pTexels;
    // The layout alpha from colour and the diffuse-and-alpha combination read; null where they refuse
    // the format.
    const TexelLayout* pAlphaProcessing;
};

// Null for a format the table does not list.
const SFormatRecord* FindFormatRecord(D3DFORMAT format);
