// The scene's materials by name, and the ownership of every material the scene was given.
#include "Engine/Scene/Graph/Scene.h"

#include "Engine/Effects/Material.h"

#include <iterator>

Material* Scene::FindMaterial(const std::string& name) const
{
    // A name that was never listed gives null; materials kept only by AdoptMaterial are not in
    // this map.
    const auto found = m_Materials.find(name);
    return found == m_Materials.end() ? nullptr : found->second;
}

void Scene::SetMaterial(const std::string& name, std::unique_ptr<Material> material)
{
    // Replacing a name leaves the earlier material owned by the scene; only the listing moves to
    // the new one.
    m_Materials[name] = AdoptMaterial(std::move(material));
}

Material* Scene::AdoptMaterial(std::unique_ptr<Material> material)
{
    // A null material is not kept, and null is returned.
    if (!material)
        return nullptr;
    m_OwnedMaterials.push_back(std::move(material));
    return m_OwnedMaterials.back().get();
}

// The index counts in the map's name order; std::next walks the map, so a lookup costs as many
// steps as the index.
Material* Scene::GetMaterialAt(uint32_t index) const
{
    if (index >= m_Materials.size())
        return nullptr;
    return std::next(m_Materials.begin(), index)->second;
}
