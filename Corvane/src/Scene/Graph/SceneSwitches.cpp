// The scene's switches over its parts: the light list and its lights, the controlled camera, the
// occluders and the static-object octree.
#include "Engine/Scene/Graph/Scene.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/Camera/ControlledCamera.h"
#include "Engine/Scene/Culling/OccluderSet.h"
#include "Engine/Scene/Culling/Octree.h"
#include "Engine/Scene/Graph/Light.h"
#include "Engine/Scene/Graph/SceneLights.h"

void Scene::SetLightList(CSceneLights* lights)
{
    if (!lights || lights == m_pLights)
        return;
    m_pLights = lights;
    if (m_pOwnedLights)
    {
        // The device manager must not keep the list that goes as the one the materials read.
        CDeviceManager* const manager = m_pOwnedLights->GetDeviceManager();
        if (manager && manager->GetCurrentLights() == m_pOwnedLights.get())
            manager->SetCurrentLights(nullptr);
        m_pOwnedLights.reset();
    }
    for (Light* const light : m_Lights)
        m_pLights->AddLight(light, false);
    m_pLights->UpdateLightIndices();
}

void Scene::EnableAllLights()
{
    for (Light* const light : m_Lights)
        light->Enable();
    m_pLights->UpdateLightIndices();
}

void Scene::DisableAllLights()
{
    for (Light* const light : m_Lights)
        light->Disable();
    m_pLights->UpdateLightIndices();
}

void Scene::UseControlledCamera()
{
    // No camera is made once the process-wide state is closed; the current one stays then.
    if (CControlledCamera* const camera = CControlledCamera::GetInstance(m_pCurrentCamera))
        m_pCurrentCamera = camera;
}

void Scene::EnableOccluders()
{
    m_pOccluders->Enable();
}

void Scene::DisableOccluders()
{
    m_pOccluders->Disable();
}

void Scene::BuildStaticOctree(int32_t kind, int32_t depth)
{
    m_pOctree->Build(kind, depth);
}

void Scene::RemoveStaticObject(GeomObject* object)
{
    m_pOctree->RemoveStaticObject(object);
}

void Scene::RemoveStaticObject(Object* object)
{
    m_pOctree->RemoveStaticObject(object);
}

void Scene::AddExcludedStaticObject(GeomObject* object)
{
    m_pOctree->AddExcludedStaticObject(object);
}

void Scene::AddExcludedStaticObject(const std::string& name)
{
    m_pOctree->AddExcludedStaticObject(name);
}

void Scene::SetStaticOctreeEnabled(bool enabled)
{
    m_pOctree->SetEnabled(enabled);
}

void Scene::UpdateStaticVisibility()
{
    m_pOctree->UpdateVisibility();
}

int32_t Scene::GetStaticCulledCount() const
{
    return m_pOctree->GetCulledCount();
}

void Scene::DrawStaticOctree() const
{
    m_pOctree->DrawDebug();
}

void Scene::DumpStaticObjects() const
{
    m_pOctree->DumpStaticObjects();
}
