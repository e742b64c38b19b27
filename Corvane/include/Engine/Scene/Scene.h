// The container of loaded scene packs. ParseScenePack reads a pack through the main storage into
// its ScenePack messages and keeps the message under the pack's name until the scene loads it;
// its answer, the number of loading steps, sizes the loading screen before anything is created.
#pragma once

#include "Engine/Graphics/SceneTextureCache.h"

#include <map>
#include <memory>
#include <string>

namespace ScenePack
{
class Scene;
}  // namespace ScenePack

// The scene's texture cache (FindTexture, AddTexture) and device serve the texture maps of its
// materials.
class Scene : public CSceneTextureCache
{
public:
    // The device is not owned; texture maps check their formats on it.
    explicit Scene(IDirect3DDevice9* device = nullptr);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    // The number of texture images, materials, geometry objects, lights and cameras of the pack;
    // 0 when no storage has it or it does not parse whole and consistent. Only a good pack is kept.
    int ParseScenePack(const std::string& name);

    // The pack parsed under the name and not yet loaded, or null.
    const ScenePack::Scene* FindParsedPack(const std::string& name) const;
    // Loading steps counted by the last ParseScenePack.
    int GetStepCount() const { return m_iStepCount; }

private:
    std::map<std::string, std::unique_ptr<ScenePack::Scene>> m_ParsedPacks;
    int m_iStepCount = 0;
};
