// Drawing with a material, pass by pass. A technique named "OmniPass" draws per light: the ambient
// technique's passes first, then the technique's passes once for every light enabled on the device,
// each later pass adding onto the first without writing depth.
#include "Engine/Effects/Material.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Utils/Log.h"

#include <algorithm>

uint32_t Material::GetPassCount()
{
    if (m_bDirty)
        UpdateEffect();
    return m_Effect.IsReady() ? m_Effect.GetPassCount() : 0;
}

HRESULT Material::BeginPass(IDirect3DDevice9* device, uint32_t pass)
{
    if (m_bDirty)
        UpdateEffect();
    if (!m_Effect.IsReady())
        return E_FAIL;
    if (device)
        device->SetMaterial(&m_DeviceMaterial);
    CDeviceManager* const manager = CDeviceManager::GetInstance();
    manager->SetRenderState(D3DRS_ALPHAREF, static_cast<DWORD>(m_iAlphaRef));
    manager->SetRenderState(D3DRS_CULLMODE, m_bTwoSided ? D3DCULL_NONE : D3DCULL_CCW);
    ApplyVariableOverrides();
    // The overrides may have brought an update that found nothing to draw with.
    if (!m_Effect.IsReady())
        return E_FAIL;
    m_Effect.ApplyPass(static_cast<int32_t>(pass));
    if (m_Effect.TakeTexCoordChanged())
    {
        // A channel the meta effect read changed: expand and compile it again for the new one.
        m_Effect.GetEffect().GetMetaText()->ClearResult();
        m_bDirty = true;
    }
    return S_OK;
}

uint32_t MaterialEffect::GetPassCount()
{
    CountAndCachePasses();
    return m_uPassCount;
}

void MaterialEffect::CountAndCachePasses()
{
    if (!m_pTechnique)
    {
        m_uPassCount = 1;
        return;
    }
    const uint32_t passes = static_cast<uint32_t>(m_pTechnique->GetPassCount());
    if (!m_bOmniPass)
    {
        m_uPassCount = passes;
        return;
    }
    const uint32_t lights = static_cast<uint32_t>(std::max(0, m_pDeviceManager->GetEnabledLightCount()));
    m_uPassCount = passes * lights + static_cast<uint32_t>(m_AmbientTechnique.GetPassCount());
}

int32_t MaterialEffect::GetLightIndexForPass(int32_t pass) const
{
    const int32_t ambient = m_bOmniPass ? m_AmbientTechnique.GetPassCount() : 0;
    const int32_t passes = m_pTechnique ? m_pTechnique->GetPassCount() : 0;
    if (passes == 0)
        return -1;
    // Truncating toward zero, as the pass order counts.
    const int32_t light = (pass - ambient) / passes;
    if (light < 0)
        return -1;
    int32_t enabled = 0;
    for (DWORD slot = 0; slot < CDeviceManager::kLightCount; ++slot)
    {
        if (!m_pDeviceManager->IsLightEnabled(slot))
            continue;
        if (enabled == light)
            return static_cast<int32_t>(slot);
        ++enabled;
    }
    return -1;
}

int32_t MaterialEffect::GetTechniquePassIndex(int32_t pass) const
{
    const int32_t ambient = m_AmbientTechnique.GetPassCount();
    const int32_t passes = m_pTechnique ? m_pTechnique->GetPassCount() : 0;
    if (!m_bOmniPass || pass < ambient)
        return pass;
    return passes > 0 ? (pass - ambient) % passes : -1;
}

void MaterialEffect::ApplyPass(int32_t pass)
{
    const int32_t techniquePass = GetTechniquePassIndex(pass);
    for (auto& tracked : m_TrackedChannels)
    {
        const int32_t channel = static_cast<int32_t>(GetMap(tracked.first).GetTexCoordIndex());
        if (channel != tracked.second)
            m_bTexCoordChanged = true;
        tracked.second = channel;
    }
    UpdateMapsAndStandardVariables(GetLightIndexForPass(pass));
    if (m_bOmniPass)
    {
        ApplyOmniPass(pass);
        return;
    }
    if (m_pTechnique)
        m_pTechnique->ApplyPass(techniquePass);
}

void MaterialEffect::ApplyOmniPass(int32_t pass)
{
    const int32_t ambient = m_AmbientTechnique.GetPassCount();
    if (pass < ambient)
    {
        ApplyAmbientPass(*m_pDeviceManager, pass);
    }
    else
    {
        const int32_t lightSlot = GetLightIndexForPass(pass);
        if (lightSlot < 0)
            LogPrint(GlobalLog, "FAILED to setup advanced lighting technique: can't find any light source for material %s.\n",
                     m_pOwner ? m_pOwner->GetName().c_str() : "");
        else
            UpdateLightParameters(lightSlot);
        if (m_pTechnique)
            m_pTechnique->ApplyPass(GetTechniquePassIndex(pass));
    }
    // Later passes add onto the first: they test depth but leave it, nudged towards the eye.
    m_pDeviceManager->SetRenderState(D3DRS_ZWRITEENABLE, pass == 0 ? TRUE : FALSE);
    m_pDeviceManager->SetRenderState(D3DRS_DEPTHBIAS, FloatState(pass == 0 ? 0.0f : GetMultipassDepthBias()));
}
