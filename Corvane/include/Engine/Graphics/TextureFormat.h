// The texture formats that texture maps create their images in: four selectors that pick, from a
// list that depends on whether the desktop runs in 16-bit colour, the first format the device can
// create, and the processing that gives images without an alpha channel an alpha from colour.
#pragma once

#include <d3d9.h>

#include <cstdint>
#include <string>

// The layout of a texel as channel masks and shifts; all 0 (bits too) for a format not described.
struct PixelFormatInfo
{
    uint32_t uBits = 0;
    uint32_t uAlphaMask = 0;
    uint32_t uAlphaShift = 0;
    uint32_t uRedMask = 0;
    uint32_t uRedShift = 0;
    uint32_t uGreenMask = 0;
    uint32_t uGreenShift = 0;
    uint32_t uBlueMask = 0;
    uint32_t uBlueShift = 0;
};

PixelFormatInfo GetPixelFormatInfo(D3DFORMAT format);

// Whether the device can create textures of the format on adapter 0 in the desktop's format. The
// Direct3D object and the display mode are asked once and kept (one reference) until a call with
// refresh asks them again.
bool IsTextureFormatSupported(IDirect3DDevice9* device, D3DFORMAT format, bool refresh);

// Each returns the first supported format of its list, or D3DFMT_UNKNOWN (keep the file's format).
D3DFORMAT SelectAlphaTextureFormat(IDirect3DDevice9* device);
D3DFORMAT SelectDiffuseAlphaTextureFormat(IDirect3DDevice9* device);
D3DFORMAT SelectOpaqueTextureFormat(IDirect3DDevice9* device);
D3DFORMAT SelectLightMapTextureFormat(IDirect3DDevice9* device);

// Alpha of every texel of every level from the mean of its raw colour fields; with threshold a mean
// below 5 becomes transparent and anything else opaque. Formats without alpha bits stay as they are.
void MakeAlphaFromColor(IDirect3DTexture9* texture, bool threshold);

// Puts the colour of the diffuse texture into the alpha texture, keeping the alpha texture's alpha.
// The names only label the log lines.
void CombineDiffuseAndAlpha(const std::string& alphaName, const std::string& diffuseName,
                            IDirect3DTexture9* alphaTexture, IDirect3DTexture9* diffuseTexture);
