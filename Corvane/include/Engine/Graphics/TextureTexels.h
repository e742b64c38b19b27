// Texture-wide processor work on the texel layouts of TexelColor.h: writing an image or a generated
// pattern into a surface or a texture, filling, alpha from colour, and copying colour between
// textures. Each call looks at the format once and runs a loop written for that layout.
// Formats outside the supported set are refused (E_FAIL or false, with a log line), never skipped
// silently.
#pragma once

#include <d3d9.h>
#include <d3dx9math.h>

#include <cstdint>
#include <functional>
#include <vector>

// Colours addressed image[x][y]: one column per texel of the width, each as tall as the surface.
using TexelImage = std::vector<std::vector<D3DXVECTOR3>>;

// Writes (r, g, b) = image[x][y] and alpha = their mean into every texel. Returns the lock's result;
// E_FAIL for an unsupported format or an image smaller than the surface (nothing written).
HRESULT ProcessSurfaceTexels(IDirect3DSurface9* surface, const TexelImage& image);
// The same for every mip level, each bounded by its own size and read from the image's origin.
HRESULT ProcessTextureTexels(IDirect3DTexture9* texture, const TexelImage& image);

// Colour of texel (x, y) of a level, as three floats red, green, blue.
using TexelGenerator = std::function<void(D3DXVECTOR3& colour, uint32_t level, uint32_t x, uint32_t y)>;
// Like ProcessTextureTexels with the colours from the generator (an empty one throws
// std::bad_function_call).
HRESULT GenerateTextureTexels(IDirect3DTexture9* texture, const TexelGenerator& generator);

HRESULT FillSurfaceColor(IDirect3DSurface9* surface, const D3DXCOLOR& colour);

// Alpha = mean of the colour channels; formats without alpha are left as they are.
HRESULT SetSurfaceAlphaFromColor(IDirect3DSurface9* surface);
HRESULT SetTextureAlphaFromColor(IDirect3DTexture9* texture);

// Red, green and blue of the overlapping top-left corners; the destination's alpha stays. True only
// when every level was copied, sizes and level counts match and both formats are supported.
bool CopyTextureColor(IDirect3DTexture9* destination, IDirect3DTexture9* source);
bool CopySurfaceColor(IDirect3DSurface9* destination, IDirect3DSurface9* source);
