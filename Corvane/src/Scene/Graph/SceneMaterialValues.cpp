// What the material passes read of the scene's lights and its current camera, registered with the
// effects room by the light list and the camera when they are applied.
#include "Scene/Graph/SceneMaterialValues.h"

#include "Engine/Effects/MaterialSceneValues.h"
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/Light.h"
#include "Engine/Scene/Graph/SceneLights.h"

namespace
{
class CSceneMaterialValues final : public IMaterialSceneValues
{
public:
    void GetPassLights(const CSceneLights* lights, std::vector<SPassLight>& out) const override
    {
        out.clear();
        if (!lights)
            return;
        for (const Light* const light : lights->GetAppliedLights())
        {
            const D3DXMATRIX& world = light->GetWorldMatrix();
            out.push_back({light->GetRecord(), D3DXVECTOR4(world._41, world._42, world._43, world._44),
                           light->GetDirection(), light->GetInfluenceRange(), light->GetAttenuationSmooth()});
        }
    }

    bool GetCurrentCameraPosition(D3DXVECTOR3& position) const override
    {
        const Camera* const camera = Camera::GetCurrentCamera();
        if (!camera)
            return false;
        const float* const world = camera->GetWorldPosition();
        position = D3DXVECTOR3(world[0], world[1], world[2]);
        return true;
    }
};
}  // namespace

void RegisterSceneMaterialValues()
{
    static const CSceneMaterialValues s_Values;
    SetMaterialSceneValues(&s_Values);
}
