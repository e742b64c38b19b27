// Fog, the render-target description and textures created from files of the main storage.
#include "Engine/Graphics/DXUtilHelpers.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Storage/MainStorage.h"

#include <cstring>
#include <vector>

namespace
{
// Float render states carry the bits of the float.
DWORD FloatState(float value)
{
    DWORD bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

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

// The whole file, or nothing when no storage of the main storage has it.
bool ReadStorageFile(const char* name, std::vector<char>& bytes)
{
    Storage::CMainStorage* storage = Storage::GetMainStorage();
    Storage::IStorageFile* file = storage ? storage->Open(name) : nullptr;
    if (!file)
        return false;
    const int size = file->GetSize();
    bytes.resize(size > 0 ? size_t(size) : 0);
    const bool read = !bytes.empty() && file->Read(bytes.data(), size);
    storage->Close(file);
    return read;
}

IDirect3DDevice9* ManagerDevice()
{
    CDeviceManager* manager = CDeviceManager::GetInstance();
    return manager ? manager->GetDevice() : nullptr;
}
} // namespace

namespace DXUtil
{
void ApplyTableFog(const FogSettings& fog)
{
    CDeviceManager& manager = *CDeviceManager::GetInstance();
    manager.SetRenderState(D3DRS_FOGENABLE, TRUE);
    manager.SetRenderState(D3DRS_FOGCOLOR, fog.colour);
    manager.SetRenderState(D3DRS_FOGTABLEMODE, fog.mode);
    ApplyFogRange(manager, fog);
}

void ApplyVertexFog(const FogSettings& fog)
{
    CDeviceManager& manager = *CDeviceManager::GetInstance();
    manager.SetRenderState(D3DRS_FOGENABLE, fog.mode != D3DFOG_NONE);
    manager.SetRenderState(D3DRS_FOGCOLOR, fog.colour);
    manager.SetRenderState(D3DRS_FOGVERTEXMODE, fog.mode);
    ApplyFogRange(manager, fog);
    if (fog.rangeFog)
        manager.SetRenderState(D3DRS_RANGEFOGENABLE, TRUE);
}

bool GetRenderTargetDesc(IDirect3DDevice9* device, D3DSURFACE_DESC* desc)
{
    IDirect3DSurface9* surface = nullptr;
    if (!device || FAILED(device->GetRenderTarget(0, &surface)) || !surface)
        return false;
    surface->GetDesc(desc);
    surface->Release();
    return true;
}

IDirect3DTexture9* LoadTextureFromStorage(const char* name)
{
    IDirect3DDevice9* device = ManagerDevice();
    std::vector<char> bytes;
    if (!device || !ReadStorageFile(name, bytes))
        return nullptr;
    IDirect3DTexture9* texture = nullptr;
    if (FAILED(D3DXCreateTextureFromFileInMemory(device, bytes.data(), UINT(bytes.size()), &texture)) || !texture)
        return nullptr;
    CDeviceManager::GetInstance()->AddLoadedTextureMemory(CDeviceManager::GetTextureMemorySize(texture));
    return texture;
}

IDirect3DTexture9* LoadTextureFromStorageEx(const char* name, UINT width, UINT height, UINT mipLevels,
                                            D3DFORMAT format, DWORD usage, D3DPOOL pool, DWORD filter,
                                            DWORD mipFilter, D3DXIMAGE_INFO* info)
{
    IDirect3DDevice9* device = ManagerDevice();
    std::vector<char> bytes;
    if (!device || !ReadStorageFile(name, bytes))
        return nullptr;
    IDirect3DTexture9* texture = nullptr;
    if (FAILED(D3DXCreateTextureFromFileInMemoryEx(device, bytes.data(), UINT(bytes.size()), width, height, mipLevels,
                                                   usage, format, pool, filter, mipFilter, 0, info, nullptr,
                                                   &texture)) ||
        !texture)
        return nullptr;
    CDeviceManager::GetInstance()->AddLoadedTextureMemory(CDeviceManager::GetTextureMemorySize(texture));
    return texture;
}

IDirect3DCubeTexture9* LoadCubeTextureFromStorage(const char* name)
{
    IDirect3DDevice9* device = ManagerDevice();
    std::vector<char> bytes;
    if (!device || !ReadStorageFile(name, bytes))
        return nullptr;
    IDirect3DCubeTexture9* texture = nullptr;
    if (FAILED(D3DXCreateCubeTextureFromFileInMemory(device, bytes.data(), UINT(bytes.size()), &texture)) ||
        !texture)
        return nullptr;
    CDeviceManager::GetInstance()->AddLoadedTextureMemory(CDeviceManager::GetCubeTextureMemorySize(texture));
    return texture;
}
} // namespace DXUtil
