// The engine's normalization cube map: a 256-texel X8R8G8B8 cube whose texel in any direction holds
// that direction, normalised and packed into colour (c * 0.5 + 0.5). Effects read it through the
// standard variable "NormalizationCubeMap". Made once on first use in the managed pool, so device
// resets keep it; a failed creation is never retried.
#pragma once

#include <d3d9.h>

#include <cstdint>

// The cube, made when needed; null once its creation failed.
IDirect3DCubeTexture9* GetNormalizationCubeMap();
// False when the creation failed (now or before) or a face could not be filled.
bool CreateNormalizationCubeMap();
// The packed texel of a face (D3DCUBEMAP_FACES order) at column x and row y of the 256-texel edge.
uint32_t GetNormalizationCubeTexel(uint32_t face, uint32_t x, uint32_t y);
