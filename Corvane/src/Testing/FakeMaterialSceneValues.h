// Stands in for the scene graph's values that the material passes read: given pass lights and a
// camera position, registered for the fake's life (the source before it comes back afterwards).
#pragma once

#include "Engine/Effects/MaterialSceneValues.h"

#include <vector>

class CFakeMaterialSceneValues final : public IMaterialSceneValues
{
public:
    CFakeMaterialSceneValues() : m_pPrevious(SetMaterialSceneValues(this)) {}
    CFakeMaterialSceneValues(const CFakeMaterialSceneValues&) = delete;
    CFakeMaterialSceneValues& operator=(const CFakeMaterialSceneValues&) = delete;
    ~CFakeMaterialSceneValues() { SetMaterialSceneValues(m_pPrevious); }

    void GetPassLights(const CSceneLights*, std::vector<SPassLight>& out) const override { out = Lights; }
    bool GetCurrentCameraPosition(D3DXVECTOR3& position) const override
    {
        if (!bHasCamera)
            return false;
        position = CameraPosition;
        return true;
    }

    std::vector<SPassLight> Lights;
    bool bHasCamera = false;
    D3DXVECTOR3 CameraPosition{0, 0, 0};

private:
    const IMaterialSceneValues* m_pPrevious;
};
