// The water's part of the frame: the camera it is drawn through, the underwater picture taken into
// the refraction target, and the surface stepped and drawn with its technique and effect values.
#include "Water/PondWater.h"

#include "Water/WaterSurface.h"
#include "Water/WaterTechnique.h"

#include "Engine/Effects/Material.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/TexMap.h"
#include "Engine/Utils/LocalTimer.h"

void CPondWater::HandCamera(Camera* camera)
{
    if (m_pSurface && camera)
        m_pSurface->SetCamera(camera);
}

void CPondWater::BeginRefraction()
{
    // This is true only when refraction is on and BeginRender succeeds, so EndRefraction never
    // ends a render that did not begin.
    m_bIntoRefraction = !m_bNoRefraction && SUCCEEDED(m_RefractionTarget.BeginRender());
}

void CPondWater::EndRefraction()
{
    if (m_bIntoRefraction)
        m_RefractionTarget.EndRender();
    // Cleared so that a second EndRefraction without a new BeginRefraction does nothing.
    m_bIntoRefraction = false;
}

void CPondWater::SetRefractionSamplerStates()
{
    // Only a non-power-of-two refraction target gets these states on stage 0: clamped addressing,
    // no minification or mip filter, and no wrapping, which are the limits Direct3D 9 puts on such
    // textures.
    if (m_bNoRefraction || !m_RefractionTarget.IsNonPow2())
        return;
    for (const D3DSAMPLERSTATETYPE address : {D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV, D3DSAMP_ADDRESSW})
        m_pManager->SetSamplerState(0, address, D3DTADDRESS_CLAMP);
    m_pManager->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_NONE);
    m_pManager->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    m_pManager->SetRenderState(D3DRS_WRAP0, 0);
}

void CPondWater::Render()
{
    if (!m_pSurface)
        return;
    m_pSurface->Update();
    Material* const material = m_pSurface->GetMaterial();
    if (!material)
        return;
    // The third argument is true only when both cube maps are present.
    ChooseWaterTechnique(*material, m_bBump, m_pSpecularCube && m_pEnvironmentCube);
    if (material->NeedsUpdate())
        material->UpdateEffect();
    WriteWaterEffectParameters(material->GetEffectPart().GetTechnique(), m_EffectTuning, m_fRefractFovFactor,
                               m_Clock.GetTime());
    Map& projection = material->GetProjectionMap();
    // Cleared first so the projection map holds just the refraction target's texture, rather than
    // gaining one more each frame.
    projection.ClearTextures();
    projection.AddTexture(m_RefractionTarget.GetTexture());
    m_pSurface->Render();
}
