/*
 * Loads an environment map's cube in one of two ways: from a single DDS file holding all six
 * faces, or one image at a time, where each image fills a face. Finished cubes are kept in a
 * singleton cache keyed by map name, and EnvironmentMap::TakeCachedCubeTexture reads that cache.
 * Load is called once per image with desc.iIndex and desc.iCount. For face images, image 0 also
 * becomes a plain 2-D texture that is returned to the caller. The cube is created when the first
 * face arrives, the last face index marks the map complete and caches it, and
 * ClearCubeTextureCache drops every cached reference.
 */
#include "Engine/Graphics/DdsImageCheck.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/ResourceManager.h"
#include "Engine/Graphics/TexMap.h"
#include "Engine/Graphics/TextureFormat.h"
#include "Engine/Utils/ComRef.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/Singleton.h"

#include "TexMapErrors.h"

#include <dxerr9.h>

#include <algorithm>
#include <cctype>
#include <unordered_map>

namespace
{
// A cube map in one file is named by this extension (compared in capitals); any other extension
// makes each image one face.
constexpr const char* kCubeFileExtension = "DDS";
constexpr int32_t kCubeFaceCount = 6;

// The cube textures of environment maps by map name, each with a reference of the cache's own.
class CCubeTextureCache : public singleton<CCubeTextureCache>
{
public:
    // These references keep a cube alive after its maps are gone, until the name is overwritten or
    // the cache is destroyed.
    std::unordered_map<std::string, ComRef<IDirect3DCubeTexture9>> m_Entries;
};

// After the last "." (the whole name without one), in capitals.
std::string GetUpperExtension(const std::string& name)
{
    // For example, "sky.dds" gives "DDS", "a.b.dds" gives "DDS" and "sky" gives "SKY". The cast to
    // unsigned char keeps std::toupper defined for bytes above 127.
    const size_t dot = name.find_last_of('.');
    std::string extension = dot == std::string::npos ? name : name.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return extension;
}
}  // namespace

IDirect3DCubeTexture9* FindCachedCubeTexture(const std::string& name)
{
    const CCubeTextureCache* const cache = CCubeTextureCache::GetInstance();
    if (!cache)
        return nullptr;
    const auto found = cache->m_Entries.find(name);
    // An entry holding null answers the same as a missing name.
    return found == cache->m_Entries.end() ? nullptr : found->second.Get();
}

void SetCachedCubeTexture(const std::string& name, IDirect3DCubeTexture9* cube)
{
    if (CCubeTextureCache* const cache = CCubeTextureCache::GetInstance())
        cache->m_Entries[name] = ComRef<IDirect3DCubeTexture9>(cube);
}

void ClearCubeTextureCache()
{
    CCubeTextureCache::DestroyInstance();
}

ComRef<IDirect3DBaseTexture9> EnvironmentMap::Load(IDirect3DDevice9* device, const TextureData& data,
                                                   const TextureLoadDesc& desc)
{
    // A refused DDS changes nothing: the map keeps its cube and faces.
    if (GetUpperExtension(desc.strName) == kCubeFileExtension)
    {
        // The cube file must also fit the device's largest cube side.
        if (!AcceptDdsCubeImage(data.pData, data.uSize, desc.strName, GetMaxCubeSide(device)))
            return nullptr;
        // LoadCubeFile always gives null, so a whole-cube file yields no plain texture to the
        // caller.
        return LoadCubeFile(data);
    }
    if (!AcceptDdsImage(data.pData, data.uSize, desc.strName))
        return nullptr;
    // Checked only after the DDS check, so once a map is complete each further face image is
    // checked and then dropped without creating anything.
    if (m_bComplete)
        return nullptr;
    return LoadCubeFace(device, data, desc);
}

ComRef<IDirect3DBaseTexture9> EnvironmentMap::LoadCubeFile(const TextureData& data)
{
    CDeviceManager* manager = CDeviceManager::GetInstance();
    // The new cube replaces whatever the map held; a failure leaves it without one.
    m_pCubeTexture.Reset();
    // Only a cube that was actually created is registered with the resource manager.
    if (manager && SUCCEEDED(manager->CreateCubeTextureFromFileInMemory(data.pData, data.uSize, &m_pCubeTexture)) &&
        m_pCubeTexture)
        CResourceManager::GetInstance()->AddTexture(m_pCubeTexture.Get());
    // When creation fails, the name's entry is set to null, which FindCachedCubeTexture reports
    // just like a missing name.
    SetCachedCubeTexture(m_strName, m_pCubeTexture.Get());
    return nullptr;
}

ComRef<IDirect3DBaseTexture9> EnvironmentMap::LoadCubeFace(IDirect3DDevice9* device, const TextureData& data,
                                                           const TextureLoadDesc& desc)
{
    // With more than six images, image 0 serves only as the plain texture and images 1 to 6 fill
    // faces 0 to 5. For example, with iCount 7 the index 3 fills face 2, while with iCount 6 the
    // index 0 is both the plain texture and face 0.
    const int32_t offset = desc.iCount > kCubeFaceCount ? 1 : 0;
    const D3DFORMAT format = SelectOpaqueTextureFormat(device);
    CDeviceManager* manager = CDeviceManager::GetInstance();
    if (!manager)
        return nullptr;

    ComRef<IDirect3DTexture9> plain;
    if (desc.iIndex == 0)
    {
        // Only image 0 makes a plain texture: one mip level, in the opaque format chosen for the
        // device, at the size given in desc.
        const HRESULT hr = manager->CreateTextureFromFileInMemoryEx(data.pData, data.uSize, desc.uWidth, desc.uHeight,
                                                                    1, format, GetTextureFilter(), D3DX_DEFAULT,
                                                                    nullptr, &plain);
        // A failure is logged, but the face is still filled from the same data; plain stays null.
        if (FAILED(hr))
        {
            LogTexMapError(kTexMapLineEnvironmentTexture);
            LogPrint(GlobalLog, "Error creating EnvironmentMap %s: %s\n", desc.strName.c_str(), DXGetErrorString9A(hr));
        }
        if (offset == 1)
            return plain;
    }

    // The cube's edge comes from the width of the first face image that arrives without a cube. If
    // creation fails, the map is marked complete, so later images stop at the m_bComplete check.
    if (!m_pCubeTexture && !CreateFaceCube(desc, format))
        return plain;

    const int32_t face = desc.iIndex - offset;
    // Face numbers outside 0 to 5, from images beyond the sixth face, are skipped.
    if (face >= 0 && face < kCubeFaceCount)
        FillCubeFace(static_cast<uint32_t>(face), data);
    // Completion depends on the last face index arriving, not on a count of the faces that were
    // filled.
    if (face == kCubeFaceCount - 1)
    {
        m_bComplete = true;
        SetCachedCubeTexture(m_strName, m_pCubeTexture.Get());
    }
    return plain;
}

bool EnvironmentMap::CreateFaceCube(const TextureLoadDesc& desc, D3DFORMAT format)
{
    CDeviceManager* manager = CDeviceManager::GetInstance();
    // Relies on LoadCubeFace having checked that the manager exists. A failed or null creation
    // leaves no cube and ends further loading for this map.
    if (FAILED(manager->CreateCubeTexture(desc.uWidth, format, &m_pCubeTexture)) || !m_pCubeTexture)
    {
        m_pCubeTexture.Reset();
        LogPrint(GlobalLog, "Warning: Can't create cube environment map!\n");
        m_bComplete = true;
        return false;
    }
    CResourceManager::GetInstance()->AddTexture(m_pCubeTexture.Get());
    return true;
}

void EnvironmentMap::FillCubeFace(uint32_t face, const TextureData& data)
{
    ComRef<IDirect3DSurface9> surface;
    // The face number is cast straight to D3DCUBEMAP_FACES, whose values 0 to 5 run +x, -x, +y,
    // -y, +z, -z. Only level 0 is filled, and D3DX converts and scales the image to fit that
    // surface.
    HRESULT hr = m_pCubeTexture->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), 0, &surface);
    if (SUCCEEDED(hr))
        hr = D3DXLoadSurfaceFromFileInMemory(surface.Get(), nullptr, nullptr, data.pData, data.uSize, nullptr,
                                             D3DX_DEFAULT, 0, nullptr);
    // A failure of either step is logged once, and the face keeps whatever it held before.
    if (FAILED(hr))
    {
        LogTexMapError(kTexMapLineEnvironmentFace);
        LogPrint(GlobalLog, "Error: %s\n", DXGetErrorString9A(hr));
    }
}
