// The scene's objects: registration by unique name and the lookups.
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Light.h"
#include "Engine/Scene/OccluderSet.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneLights.h"
#include "Engine/Utils/Log.h"

namespace
{
bool StartsWith(const std::string& text, const char* prefix)
{
    // Searching backwards from index 0 can only match at the start, so this is a prefix test.
    return text.rfind(prefix, 0) == 0;
}
}  // namespace

// Takes ownership under the object's name and returns it; a null object or a name already present
// gives nullptr, and a duplicate is destroyed on return.
Object* Scene::AddObject(std::unique_ptr<Object> object)
{
    if (!object)
        return nullptr;
    const std::string& name = object->GetName();
    if (m_Objects.count(name))
    {
        LogPrint(GlobalLog, "ERROR: object \"%s\" already exists in the scene!\n", name.c_str());
        return nullptr;
    }
    Object* const added = object.get();
    m_Objects.emplace(name, std::move(object));
    if (StartsWith(name, "bb_"))
        added->SetBillboard(true);
    else if (StartsWith(name, "bb2_"))
    {
        added->SetBillboard(true);
        added->ClearAxisBillboard();
    }
    // Parentless objects are hung under the scene's root node.
    if (!added->GetParent())
        m_pRoot->AddChild(added);
    if (added->GetType() == Object::kGeomObject)
    {
        GeomObject* const geometry = static_cast<GeomObject*>(added);
        if (geometry->GetMeshCount() > 0)
        {
            for (const CountedRef<Mesh>& mesh : geometry->GetMeshes())
                mesh->SetOccluderSet(m_pOccluders.get());
            // Any name containing "Occluder" makes the object an occluder: it joins the occluder
            // set, is not itself occlusion-tested and is hidden.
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
        light->Enable();
        m_pLights->AddLight(light, true);
    }
    return added;
}

Object* Scene::FindObject(const std::string& name, int32_t type) const
{
    const auto found = m_Objects.find(name);
    if (found == m_Objects.end())
        return nullptr;
    Object* const object = found->second.get();
    // Object::kObject matches any type; otherwise a type mismatch gives nullptr, which is what
    // lets the Find helpers below cast statically.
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
