/*
 * Creates a cube texture from a module's RCDATA resource: it finds, loads and locks the bytes,
 * passes them to AcceptDdsCubeResource with the device's largest cube side, and only then hands
 * them with every option to D3DXCreateCubeTextureFromFileInMemoryEx.
 */
#include "Engine/Graphics/CubeTextureResource.h"

#include "Engine/Graphics/DdsImageCheck.h"

HRESULT CreateCubeTextureFromResourceEx(IDirect3DDevice9* device, HMODULE module, const char* resource, UINT size,
                                        UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                        DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* info,
                                        PALETTEENTRY* palette, IDirect3DCubeTexture9** texture)
{
    if (!device || !resource || !texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    HRSRC found = FindResourceA(module, resource, MAKEINTRESOURCEA(10));  // RT_RCDATA
    if (!found)
        return D3DXERR_INVALIDDATA;
    HGLOBAL loaded = LoadResource(module, found);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    const DWORD length = SizeofResource(module, found);
    // A failed lock, an empty resource or a refused check all report invalid data.
    if (!bytes || length == 0 || !AcceptDdsCubeResource(module, resource, GetMaxCubeSide(device)))
        return D3DXERR_INVALIDDATA;
    return D3DXCreateCubeTextureFromFileInMemoryEx(device, bytes, length, size, mipLevels, usage, format, pool, filter,
                                                   mipFilter, colorKey, info, palette, texture);
}
