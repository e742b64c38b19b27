// What the material passes read of the scene's lights and its current camera.
#include "Engine/Effects/MaterialSceneValues.h"

#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/Light.h"
#include "Engine/Scene/Graph/SceneLights.h"

// Clears out first, so null lights leave it empty. Otherwise it adds one entry per applied light,
// in that order, using the world translation row as the position and its _44 as w.
void GetPassLights(const CSceneLights* lights, std::vector<SPassLight>& out)
{
    out.clear();
    if (!lights)
        return;
    for (const Light* const light : lights->GetAppliedLights())
    {
        const D3DXMATRIX& world = light->GetWorldMatrix();
        out.push_back({light->GetRecord(), D3DXVECTOR4(world._41, world._42, world._43, world._44), light->GetDirection(),
                       light->GetInfluenceRange(), light->GetAttenuationSmooth()});
    }
}

// Returns false and leaves position untouched when there is no current camera.
bool GetCurrentCameraPosition(D3DXVECTOR3& position)
{
    const Camera* const camera = Camera::GetCurrentCamera();
    if (!camera)
        return false;
    const float* const world = camera->GetWorldPosition();
    position = D3DXVECTOR3(world[0], world[1], world[2]);
    return true;
}
