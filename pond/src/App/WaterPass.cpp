// The pond's water pass and its material: the refraction target and the sky cubes on the water
// material, its technique and effect values, the surface stepped and drawn once a frame.
#include "App/PondwickApp.h"

#include "App/WaterTechnique.h"
#include "Engine/Effects/Material.h"
#include "Engine/Effects/MaterialMapSlots.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/TexMap.h"
#include "Water/WaterSurface.h"

void CPondwickApp::SetupWaterMaterial(Material* material)
{
    if (!m_bNoRefraction)
        material->GetProjectionMap().AddTexture(m_RefractionTarget.GetTexture());
    material->GetBumpMap().AddTexture(nullptr);
    material->GetSpecularMap().SetCubeTexture(m_pSpecularCubeTexture.Get());
    material->GetEnvironmentMap().SetCubeTexture(m_pEnvironmentCubeTexture.Get());
    for (const int32_t slot : {kSlotProjection, kSlotBump, kSlotSpecular, kSlotEnvironment})
        material->SetMapPresent(slot, true);
    material->SetEffectName(kWaterEffectName);
}

void CPondwickApp::ChooseWaterTechnique(Material* material, const char*)
{
    ::ChooseWaterTechnique(*material, m_bWaterBump, m_pSpecularCubeTexture && m_pEnvironmentCubeTexture);
}

void CPondwickApp::SetWaterEffectParameters(Technique* technique, const char* prefix)
{
    WriteWaterEffectParameters(technique, prefix, Tuning(), m_fRefractCameraFovFactor, m_Timer.GetTime());
}

// The camera the frame draws through; the surface ignores one without a grid.
void CPondwickApp::HandCameraToWater(Camera* camera)
{
    if (m_pWater && camera)
        m_pWater->SetCamera(camera);
}

void CPondwickApp::RenderWater()
{
    if (!m_pWater)
        return;
    m_pWater->Update();
    Material* const material = m_pWater->GetMaterial();
    if (!material)
        return;
    ChooseWaterTechnique(material, kWaterPrefix);
    if (material->NeedsUpdate())
        material->UpdateEffect();
    SetWaterEffectParameters(material->GetEffectPart().GetTechnique(), kWaterPrefix);
    Map& projection = material->GetProjectionMap();
    projection.ClearTextures();
    projection.AddTexture(m_RefractionTarget.GetTexture());
    // The effect takes its world transform from the device manager, which still holds the last
    // object the scene drew: the water's grid is in world space.
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    CDeviceManager::GetInstance()->SetTransform(D3DTS_WORLD, &identity);
    m_pWater->Render();
}
