// The container of loaded scene packs. ParseScenePack reads a pack through the main storage into
// its ScenePack messages and keeps the message under the pack's name until the scene loads it;
// its answer, the number of loading steps, sizes the loading screen before anything is created.
// The scene owns its objects, kept by unique name under the root "SceneRoot", with its light
// list, occluder set and static-object octree.
#pragma once

#include "Engine/Graphics/SceneTextureCache.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Camera;
class COccluderSet;
class COctreeManager;
class CSceneLights;
class GeomObject;
class Light;
class Material;
class Object;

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

    // Takes the object and registers it by name: "bb_" and "bb2_" names become billboards, an
    // object without a parent joins the root, the meshes of a geometry object learn the occluder
    // set (a name containing "Occluder" makes it an invisible occluder), and a light is enabled and
    // joins the light list. A name already registered is refused with a log line (the object is
    // deleted) and null returned.
    Object* AddObject(std::unique_ptr<Object> object);
    // The object of the name when its type is the given one, any type for Object::kObject.
    Object* FindObject(const std::string& name, int32_t type) const;
    GeomObject* FindGeomObject(const std::string& name) const;
    Light* FindLight(const std::string& name) const;
    Camera* FindCamera(const std::string& name) const;
    // In name order.
    const std::map<std::string, std::unique_ptr<Object>>& GetObjects() const { return m_Objects; }
    GeomObject* GetRoot() const { return m_pRoot.get(); }
    CSceneLights& GetLightList() const { return *m_pLights; }

    // Materials by name. The scene owns every material it is given: one replaced under its name
    // stays alive (meshes may still draw with it) until the scene goes.
    Material* FindMaterial(const std::string& name) const;
    void SetMaterial(const std::string& name, std::unique_ptr<Material> material);
    // Keeps a material that has no entry of its own (a mesh's material for a name the scene lacks).
    Material* AdoptMaterial(std::unique_ptr<Material> material);
    uint32_t GetMaterialCount() const { return static_cast<uint32_t>(m_Materials.size()); }
    // In name order; null past the end.
    Material* GetMaterialAt(uint32_t index) const;
    COccluderSet& GetOccluderSet() const { return *m_pOccluders; }
    COctreeManager& GetOctreeManager() const { return *m_pOctree; }

    // Objects whose whole name matches one of these patterns (ECMAScript, case-sensitive, tried in
    // order) draw their meshes with smoothed normals; meshes ask when they are made. A pattern that
    // is no valid expression is logged and matches nothing.
    void AddSmoothingPattern(const std::string& pattern) { m_SmoothingPatterns.push_back(pattern); }
    bool IsSmoothingName(const std::string& name) const;

private:
    std::map<std::string, std::unique_ptr<ScenePack::Scene>> m_ParsedPacks;
    int m_iStepCount = 0;
    std::vector<std::string> m_SmoothingPatterns;
    // Declared before the objects, so that the materials their meshes draw with go after them.
    std::vector<std::unique_ptr<Material>> m_OwnedMaterials;
    std::map<std::string, Material*> m_Materials;
    // Declared before the objects, so that they go after every object.
    std::unique_ptr<GeomObject> m_pRoot;
    std::unique_ptr<CSceneLights> m_pLights;
    std::unique_ptr<COccluderSet> m_pOccluders;
    std::unique_ptr<COctreeManager> m_pOctree;
    std::map<std::string, std::unique_ptr<Object>> m_Objects;
};
