// Fog, the render-target description and textures created from files of the main storage.
#include "Engine/Graphics/DXUtilHelpers.h"

#include "Engine/Graphics/DdsImageCheck.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Storage/OpenFile.h"
#include "Engine/Utils/ComRef.h"

#include <vector>

namespace
{
// Linear fog is ranged by start and end; every other mode uses only the density, so the states a
// mode does not use keep their earlier values.
void ApplyFogRange(CDeviceManager& manager, const DXUtil::FogSettings& fog)
{
    if (fog.mode == D3DFOG_LINEAR)
    {
        manager.SetRenderState(D3DRS_FOGSTART, FloatState(fog.start));
        manager.SetRenderState(D3DRS_FOGEND, FloatState(fog.end));
    }
    else
    {
        manager.SetRenderState(D3DRS_FOGDENSITY, FloatState(fog.density));
    }
}

// The whole file; nothing when no member of the main storage has it, it is empty or it is a DDS
// the check refuses (logged).
std::optional<std::vector<char>> ReadImageFile(const char* name)
{
    // A file absent from storage gives nullopt, which passes through; an empty file or a DDS
    // refused by AcceptDdsImage is turned into nullopt as well.
    std::optional<std::vector<char>> bytes = Storage::ReadWholeFile(name);
    if (bytes && (bytes->empty() || !AcceptDdsImage(bytes->data(), bytes->size(), name)))
        return std::nullopt;
    return bytes;
}

IDirect3DDevice9* ManagerDevice()
{
    CDeviceManager* manager = CDeviceManager::GetInstance();
    // Null when the manager or its device is missing, so the loaders below skip reading the file.
    return manager ? manager->GetDevice() : nullptr;
}
} // namespace

namespace DXUtil
{
void ApplyTableFog(const FogSettings& fog)
{
    CDeviceManager& manager = *CDeviceManager::GetInstance();
    // Table fog is switched on whatever the mode, unlike vertex fog below.
    manager.SetRenderState(D3DRS_FOGENABLE, TRUE);
    manager.SetRenderState(D3DRS_FOGCOLOR, fog.colour);
    manager.SetRenderState(D3DRS_FOGTABLEMODE, fog.mode);
    ApplyFogRange(manager, fog);
}

void ApplyVertexFog(const FogSettings& fog)
{
    CDeviceManager& manager = *CDeviceManager::GetInstance();
    // Vertex fog is on only for a mode other than D3DFOG_NONE.
    manager.SetRenderState(D3DRS_FOGENABLE, fog.mode != D3DFOG_NONE);
    manager.SetRenderState(D3DRS_FOGCOLOR, fog.colour);
    manager.SetRenderState(D3DRS_FOGVERTEXMODE, fog.mode);
    ApplyFogRange(manager, fog);
    // Range fog is only ever switched on here; with rangeFog false the earlier state stays.
    if (fog.rangeFog)
        manager.SetRenderState(D3DRS_RANGEFOGENABLE, TRUE);
}

bool GetRenderTargetDesc(IDirect3DDevice9* device, D3DSURFACE_DESC* desc)
{
    ComRef<IDirect3DSurface9> surface;
    // Returns false for a null device, a failed query or no surface, leaving desc untouched.
    if (!device || FAILED(device->GetRenderTarget(0, &surface)) || !surface)
        return false;
    surface->GetDesc(desc);
    return true;
}

ComRef<IDirect3DTexture9> LoadTextureFromStorage(const char* name)
{
    IDirect3DDevice9* device = ManagerDevice();
    // Without a device the file is never read and the result is null.
    const std::optional<std::vector<char>> bytes = device ? ReadImageFile(name) : std::nullopt;
    ComRef<IDirect3DTexture9> texture;
    if (!bytes || FAILED(D3DXCreateTextureFromFileInMemory(device, bytes->data(), UINT(bytes->size()), &texture)) ||
        !texture)
        return nullptr;
    // Each loaded texture adds its measured size to the manager's loaded-texture counter; nothing
    // here subtracts it.
    CDeviceManager::GetInstance()->AddLoadedTextureMemory(CDeviceManager::GetTextureMemorySize(texture.Get()));
    return texture;
}

ComRef<IDirect3DTexture9> LoadTextureFromStorageEx(const char* name, UINT width, UINT height, UINT mipLevels,
                                                   D3DFORMAT format, DWORD usage, D3DPOOL pool, DWORD filter,
                                                   DWORD mipFilter, D3DXIMAGE_INFO* info)
{
    IDirect3DDevice9* device = ManagerDevice();
    const std::optional<std::vector<char>> bytes = device ? ReadImageFile(name) : std::nullopt;
    ComRef<IDirect3DTexture9> texture;
    // Colour key 0 turns keying off, and no palette is asked for.
    if (!bytes ||
        FAILED(D3DXCreateTextureFromFileInMemoryEx(device, bytes->data(), UINT(bytes->size()), width, height,
                                                   mipLevels, usage, format, pool, filter, mipFilter, 0, info, nullptr,
                                                   &texture)) ||
        !texture)
        return nullptr;
    CDeviceManager::GetInstance()->AddLoadedTextureMemory(CDeviceManager::GetTextureMemorySize(texture.Get()));
    return texture;
}

ComRef<IDirect3DCubeTexture9> LoadCubeTextureFromStorage(const char* name)
{
    IDirect3DDevice9* device = ManagerDevice();
    const std::optional<std::vector<char>> bytes = device ? ReadImageFile(name) : std::nullopt;
    ComRef<IDirect3DCubeTexture9> texture;
    if (!bytes ||
        FAILED(D3DXCreateCubeTextureFromFileInMemory(device, bytes->data(), UINT(bytes->size()), &texture)) ||
        !texture)
        return nullptr;
    // Cube textures are measured with the cube-texture size function.
    CDeviceManager::GetInstance()->AddLoadedTextureMemory(CDeviceManager::GetCubeTextureMemorySize(texture.Get()));
    return texture;
}
} // namespace DXUtil
