// The scene values the material passes read, through the source the scene graph registered.
#include "Engine/Effects/MaterialSceneValues.h"

namespace
{
// Main thread only, like every material.
const IMaterialSceneValues* g_pSceneValues = nullptr;
}  // namespace

const IMaterialSceneValues* SetMaterialSceneValues(const IMaterialSceneValues* values)
{
    const IMaterialSceneValues* const previous = g_pSceneValues;
    g_pSceneValues = values;
    return previous;
}

void GetPassLights(const CSceneLights* lights, std::vector<SPassLight>& out)
{
    if (g_pSceneValues)
    {
        g_pSceneValues->GetPassLights(lights, out);
        return;
    }
    out.clear();
}

bool GetCurrentCameraPosition(D3DXVECTOR3& position)
{
    return g_pSceneValues && g_pSceneValues->GetCurrentCameraPosition(position);
}
