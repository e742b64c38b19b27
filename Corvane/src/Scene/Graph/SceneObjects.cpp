// The scene's objects: registration by unique name and the lookups.
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Graph/Light.h"
#include "Engine/Scene/Culling/OccluderSet.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Scene/Graph/SceneLights.h"
#include "Engine/Storage/NamePattern.h"
#include "Engine/Utils/Log.h"

#include <algorithm>

namespace
{
bool StartsWith(const std::string& text, const char* prefix)
{
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    return text.rfind(prefix, 0) == 0;
}
}  // namespace

// Registers an object under a unique name. A duplicate is logged and refused: it leaves its
// parent, its children move to the registered holder of the name, and it is destroyed on return,
// with null returned.
Object* Scene::AddObject(std::unique_ptr<Object> object)
{
    if (!object)
        return nullptr;
    const std::string& name = object->GetName();
    const auto registered = m_Objects.find(name);
    if (registered != m_Objects.end())
    {
        LogPrint(GlobalLog, "ERROR: object \"%s\" already exists in the scene!\n", name.c_str());
        // The refused object goes: its parent forgets it, and children that were linked to it by
        // its name go to the object that holds the name.
        if (Object* const parent = object->GetParent())
            parent->RemoveChild(object.get());
        // The loop works on a copy of the child list, so it does not walk the object's own list
        // while the children are moved.
        const std::vector<Object*> children = object->GetChildren();
        for (Object* const child : children)
            registered->second->AddChild(child);
        return nullptr;
    }
    Object* const added = object.get();
    m_Objects.emplace(name, std::move(object));
    // "bb_" makes a billboard, while "bb2_" also clears the axis billboard setting.
    if (StartsWith(name, "bb_"))
        added->SetBillboard(true);
    else if (StartsWith(name, "bb2_"))
    {
        added->SetBillboard(true);
        added->ClearAxisBillboard();
    }
    // An object the loader already linked keeps its parent; any other object hangs under the root.
    if (!added->GetParent())
        m_pRoot->AddChild(added);
    if (added->GetType() == Object::kGeomObject)
    {
        GeomObject* const geometry = static_cast<GeomObject*>(added);
        // A geometry object without meshes stays out of the render queue and the occluder set.
        if (geometry->GetMeshCount() > 0)
        {
            m_RenderQueue.AddObject(geometry);
            for (const CountedRef<Mesh>& mesh : geometry->GetMeshes())
                mesh->SetOccluderSet(m_pOccluders.get());
            // A name containing "Occluder" makes the object an occluder, hidden and never itself
            // occluded.
            if (name.find("Occluder") != std::string::npos)
            {
                m_pOccluders->AddOccluder(geometry);
                geometry->SetCanBeOccluded(false);
                geometry->SetVisible(false, false);
            }
        }
    }
    else if (added->GetType() == Object::kLight)
    {
        Light* const light = static_cast<Light*>(added);
        // Each registered light is enabled, added to the light list, and kept in the scene's own
        // list.
        light->Enable();
        m_pLights->AddLight(light, true);
        m_Lights.push_back(light);
    }
    return added;
}

Object* Scene::FindObject(const std::string& name, int32_t type) const
{
    const auto found = m_Objects.find(name);
    if (found == m_Objects.end())
        return nullptr;
    Object* const object = found->second.get();
    // kObject matches any type; any other type must match the object's own, or the result is null.
    return type == Object::kObject || object->GetType() == type ? object : nullptr;
}

GeomObject* Scene::FindGeomObject(const std::string& name) const
{
    return static_cast<GeomObject*>(FindObject(name, Object::kGeomObject));
}

Light* Scene::FindLight(const std::string& name) const
{
    return static_cast<Light*>(FindObject(name, Object::kLight));
}

Camera* Scene::FindCamera(const std::string& name) const
{
    return static_cast<Camera*>(FindObject(name, Object::kCamera));
}

std::unique_ptr<Object> Scene::RemoveObject(Object* object)
{
    // The search is a linear scan by pointer; a null or unregistered object gives null.
    const auto entry = std::find_if(m_Objects.begin(), m_Objects.end(), [object](const auto& e) { return e.second.get() == object; });
    if (!object || entry == m_Objects.end())
        return nullptr;
    // The caller gets ownership, and the object also leaves the render queue.
    std::unique_ptr<Object> removed = std::move(entry->second);
    m_Objects.erase(entry);
    m_RenderQueue.RemoveObject(object);
    return removed;
}

void Scene::AddCreationHook(const std::string& pattern, const CreationHook& hook)
{
    // One hook per pattern: adding the same pattern again replaces its hook.
    m_CreationHooks[pattern] = hook;
}

// Every hook whose pattern matches the name runs, case-sensitively, in the map's order of
// patterns.
void Scene::RunCreationHooks(const std::string& name, bool before) const
{
    for (const auto& [pattern, hook] : m_CreationHooks)
    {
        if (Storage::CNamePattern(pattern.c_str(), Storage::ENameCase::Sensitive).Matches(name))
            hook(before);
    }
}

void Scene::SetKeyedObject(const std::string& name, int32_t key, IUnknown* object)
{
    // Held through ComRef; replacing a key releases the object it held before.
    m_KeyedObjects[{name, key}] = ComRef<IUnknown>(object);
}

IUnknown* Scene::GetKeyedObject(const std::string& name, int32_t key) const
{
    const auto found = m_KeyedObjects.find({name, key});
    return found == m_KeyedObjects.end() ? nullptr : found->second.Get();
}
