#include "Engine/Graphics/SceneTextureCache.h"

CSceneTextureCache::~CSceneTextureCache()
{
    for (auto& entry : m_Textures)
        if (entry.second)
            entry.second->Release();
}

IDirect3DBaseTexture9* CSceneTextureCache::FindTexture(const std::string& name, uint32_t kind) const
{
    const auto found = m_Textures.find({name, kind});
    return found == m_Textures.end() ? nullptr : found->second;
}

void CSceneTextureCache::AddTexture(const std::string& name, uint32_t kind, IDirect3DBaseTexture9* texture)
{
    IDirect3DBaseTexture9*& stored = m_Textures[{name, kind}];
    // Storing the same texture again hands over a second reference that the cache does not need.
    if (stored)
        stored->Release();
    stored = texture;
}
