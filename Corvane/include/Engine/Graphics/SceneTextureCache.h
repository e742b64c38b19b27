// The textures a scene's texture maps have created, by (full texture name, map kind), so that each
// image is decoded once per kind for the whole scene, and the device that the maps check formats
// on. The scene derives from it; it holds one reference to every texture and gives them back when
// the scene goes.
#pragma once

#include "Engine/Utils/ComRef.h"

#include <d3d9.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>

class CSceneTextureCache
{
public:
    // The device is not owned.
    explicit CSceneTextureCache(IDirect3DDevice9* device) : m_pDevice(device) {}
    CSceneTextureCache(const CSceneTextureCache&) = delete;
    CSceneTextureCache& operator=(const CSceneTextureCache&) = delete;
    ~CSceneTextureCache() = default;

    // No reference is taken for the caller.
    IDirect3DBaseTexture9* FindTexture(const std::string& name, uint32_t kind) const;
    // A texture stored before under the key is given up.
    void AddTexture(const std::string& name, uint32_t kind, ComRef<IDirect3DBaseTexture9> texture);
    size_t GetTextureCount() const { return m_Textures.size(); }

    IDirect3DDevice9* GetDevice() const { return m_pDevice; }

private:
    IDirect3DDevice9* m_pDevice;
    std::map<std::pair<std::string, uint32_t>, ComRef<IDirect3DBaseTexture9>> m_Textures;
};
