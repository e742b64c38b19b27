// One frame of the scene: the camera is published and applied, the static objects culled, the lights
// put on the device and the render queue sorted and drawn. The hierarchy is updated once a frame by
// the scene's owner, before anything reads its matrices: a second update here would run every
// modifier twice.
#include "Engine/Graphics/TexMap.h"
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Animation/MaxNoiseModifier.h"
#include "Engine/Scene/Culling/OccluderSet.h"
#include "Engine/Scene/Culling/Octree.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Scene/Graph/SceneLights.h"

namespace
{
// Environment and projection maps, billboards and noise fades all look through this camera.
void PublishCamera(Camera* camera)
{
    EnvironmentMap::SetCamera(camera);
    ProjectionMap::SetCamera(camera);
    Object::SetBillboardCamera(camera);
    MaxNoiseModifier::SetCamera(camera);
}
}  // namespace

void Scene::Render()
{
    if (m_pCurrentCamera)
        PublishCamera(m_pCurrentCamera);
    if (m_pCurrentCamera)
        m_pCurrentCamera->Apply();
    m_pOctree->UpdateVisibility();
    m_pOccluders->Update(m_pCurrentCamera);
    m_pLights->Apply();
    m_RenderQueue.Render();
}

void Scene::Update()
{
    PublishCamera(m_pCurrentCamera);
    m_pRoot->Update();
    if (m_pCurrentCamera)
    {
        m_pCurrentCamera->Apply();
        m_pOctree->UpdateVisibility();
    }
    m_pLights->Apply();
    m_pOccluders->Update(m_pCurrentCamera);
}
