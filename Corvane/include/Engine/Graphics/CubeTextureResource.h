// Cube textures from the program's resources. D3DX's own FromResource loaders are not usable on
// every system (some raise an exception instead of failing), so the resource is found and locked
// here and the texture is created from memory. Same arguments and results as
// D3DXCreateCubeTextureFromResourceExA; the caller logs a failure in its own words.
#pragma once

#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>

// The resource is an RT_RCDATA name or MAKEINTRESOURCE number of the module (null: the program).
// D3DXERR_INVALIDDATA when the module has no such resource.
HRESULT CreateCubeTextureFromResourceEx(IDirect3DDevice9* device, HMODULE module, const char* resource, UINT size,
                                        UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                        DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* info,
                                        PALETTEENTRY* palette, IDirect3DCubeTexture9** texture);
