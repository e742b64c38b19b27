// The rest of the DXUtil unit: the pooled screen quad, the gamma ramp, projection of a world point
// to pixels, fog, render-target description and textures from the main storage. The screen-rectangle
// and cursor functions are in DXUtil.h; its registry values are with the registry helpers
// (Engine/Utils/Registry.h), its text and trace helpers in Engine/Utils/DXUtilText.h.
#pragma once

#include "Engine/Utils/ComRef.h"

#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>

#include <cstdint>

namespace DXUtil
{
// Draws the texture over (0, 0)-(width, height) of the current render target with alpha blending,
// from one dynamic vertex buffer and one index buffer kept for the process. The states it sets stay.
// With a pixel shader the texture is drawn through it (the shader stays bound).
void DrwaRect(IDirect3DDevice9* device, int width, int height, IDirect3DBaseTexture9* texture,
              IDirect3DPixelShader9* pixelShader = nullptr);

using GammaCurve = int (*)(uint16_t entry, double parameter);
// Entries 2 to 255 of each colour become curve(entry of the ramp kept from the first call); entries
// 0 and 1 stay as kept. Every call starts from that first ramp, never from an earlier result.
void ApplyGammaRamp(IDirect3DDevice9* device, GammaCurve curve, double parameter);
// The ramp the device had before the first ApplyGammaRamp; nothing when none changed it.
void RestoreGammaRamp(IDirect3DDevice9* device);
int GammaLinear(uint16_t entry, double parameter);
int GammaPower(uint16_t entry, double parameter);

// Pixels (x, y) in the device's viewport size and the depth z (not divided by w) of a world point
// seen through the device manager's view and projection.
D3DXVECTOR3 ProjectToScreen(const D3DXVECTOR3& point);

struct FogSettings
{
    D3DCOLOR colour;
    D3DFOGMODE mode;
    BOOL rangeFog;
    float density;
    float start;
    float end;
};
void ApplyTableFog(const FogSettings& fog);
void ApplyVertexFog(const FogSettings& fog);

bool GetRenderTargetDesc(IDirect3DDevice9* device, D3DSURFACE_DESC* desc);

// Textures created on the device manager's device from a file of the main storage; null (nothing
// logged) when no storage has the file or creation fails. The bytes count as loaded textures.
ComRef<IDirect3DTexture9> LoadTextureFromStorage(const char* name);
ComRef<IDirect3DTexture9> LoadTextureFromStorageEx(const char* name, UINT width, UINT height, UINT mipLevels,
                                                   D3DFORMAT format, DWORD usage, D3DPOOL pool, DWORD filter,
                                                   DWORD mipFilter, D3DXIMAGE_INFO* info);
ComRef<IDirect3DCubeTexture9> LoadCubeTextureFromStorage(const char* name);
} // namespace DXUtil
