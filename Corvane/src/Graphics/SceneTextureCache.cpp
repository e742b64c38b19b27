/*
 * Maps a name and kind pair to a held texture reference; adding an existing pair replaces it, and
 * an absent pair gives null.
 */
#include "Engine/Graphics/SceneTextureCache.h"

IDirect3DBaseTexture9* CSceneTextureCache::FindTexture(const std::string& name, uint32_t kind) const
{
    const auto found = m_Textures.find({name, kind});
    return found == m_Textures.end() ? nullptr : found->second.Get();
}

void CSceneTextureCache::AddTexture(const std::string& name, uint32_t kind, ComRef<IDirect3DBaseTexture9> texture)
{
    m_Textures[{name, kind}] = std::move(texture);
}
