#include "App/FramePasses.h"

#include "Engine/Effects/Material.h"
#include "Engine/Effects/MaterialMapSlots.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/TexMap.h"
#include "Engine/Overlay/OverlayColor.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Mesh/Mesh.h"
#include "Engine/Tuning/TuningControl.h"
#include "Engine/Tuning/TuningFields.h"
#include "Lighting/Caustic.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
constexpr float kChannelScale = 255.0f;

// In the control file's order (the order missing keys are created in).
const TuningField<SFrameTuning> kFrameKeys[] = {
    {"DrawVilibleRect", &SFrameTuning::drawVisibleRect},
    {"FogEnable", &SFrameTuning::fogEnable},
    {"FogColorR", &SFrameTuning::fogColorR},
    {"FogColorG", &SFrameTuning::fogColorG},
    {"FogColorB", &SFrameTuning::fogColorB},
    {"FogStart", &SFrameTuning::fogStart},
    {"FogEnd", &SFrameTuning::fogEnd},
    {"NeedRenderPath", &SFrameTuning::needRenderPath},
    {"RenderBoxOcc", &SFrameTuning::renderBoxOcc},
    {"RenderBoxForeverOcc", &SFrameTuning::renderBoxForeverOcc},
    {"RenderBoxBorder", &SFrameTuning::renderBoxBorder},
    {"NeedRenderTrajectory", &SFrameTuning::needRenderTrajectory},
};

// Float render states carry the float's bits.
DWORD FloatBits(float value)
{
    DWORD bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// The range's start, then its end.
std::pair<float, float> ReadFogRange(TuningControl& tuning, const std::string& prefix)
{
    const float start = tuning.ReadValue(prefix + ".Start");
    return {start, tuning.ReadValue(prefix + ".End")};
}

// Layers nearer than the material pass, so that they win the depth test on the same triangles.
constexpr float kGroupCausticDepthBias = -0.0001f;
constexpr float kFishCausticDepthBias = -0.0002f;

// Cut-out parts take the caustic only where they are opaque.
Map* CausticAlphaMap(const Mesh& mesh)
{
    Material* const material = mesh.GetMaterial();
    if (!material)
        return nullptr;
    Map& diffuseAlpha = material->GetDiffuseAlphaMap();
    return diffuseAlpha.GetTextureCount() > 0 ? &diffuseAlpha : &material->GetMap(kSlotAlpha);
}

}  // namespace

CFramePasses::CFramePasses(TuningControl& tuning) : m_Tuning(tuning)
{
}

void CFramePasses::ReadTuning(bool causticReady)
{
    ReadTuningFields(m_Tuning, kFrameKeys, m_Settings);
    if (!m_FishFogRange)
        m_FishFogRange = ReadFogRange(m_Tuning, "Fog.FishWithoutShader");
    if (causticReady && !m_CausticFogRange)
        m_CausticFogRange = ReadFogRange(m_Tuning, "Fog.Caustic");
}

void CFramePasses::Forget()
{
    m_Objects = UnderwaterObjects();
    m_Waterlilies.clear();
    SetCausticLayer(nullptr, nullptr);
}

void CFramePasses::SetCausticLayer(CCaustic* caustic, const Camera* camera)
{
    m_pCaustic = caustic;
    m_pCausticCamera = camera;
}

void CFramePasses::SetGroupVisible(const std::vector<GeomObject*>& group, bool visible)
{
    for (GeomObject* const object : group)
    {
        if (object)
            object->SetVisible(visible, true);
    }
}

std::array<const std::vector<GeomObject*>*, 5> CFramePasses::UnderwaterGroups() const
{
    return {&m_Objects.Stone, &m_Objects.Pond, &m_Objects.Trunk, &m_Objects.Grass, &m_Objects.Alga};
}

void CFramePasses::HideFish()
{
    for (const FishRecord& fish : m_Objects.Fish)
        SetGroupVisible(fish.Parts, false);
}

void CFramePasses::SetWaterliliesVisible(bool visible)
{
    SetGroupVisible(m_Waterlilies, visible);
}

void CFramePasses::SetUnderwaterStates(CDeviceManager& manager)
{
    manager.SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    manager.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    manager.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    manager.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    manager.SetRenderState(D3DRS_LIGHTING, TRUE);
    manager.SetRenderState(D3DRS_FOGENABLE, m_Settings.fogEnable > 0.0f ? TRUE : FALSE);
    const D3DCOLOR fog = 0xFF000000u | ChannelToByte(m_Settings.fogColorR / kChannelScale) << 16 |
                         ChannelToByte(m_Settings.fogColorG / kChannelScale) << 8 |
                         ChannelToByte(m_Settings.fogColorB / kChannelScale);
    manager.SetRenderState(D3DRS_FOGCOLOR, fog);
    manager.SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    manager.SetRenderState(D3DRS_FOGSTART, FloatBits(m_Settings.fogStart));
    manager.SetRenderState(D3DRS_FOGEND, FloatBits(m_Settings.fogEnd));
}

void CFramePasses::SetFishFogRange(CDeviceManager& manager)
{
    if (!m_FishFogRange)
        return;
    manager.SetRenderState(D3DRS_FOGSTART, FloatBits(m_FishFogRange->first));
    manager.SetRenderState(D3DRS_FOGEND, FloatBits(m_FishFogRange->second));
}

void CFramePasses::RenderGroupWithCaustic(CDeviceManager& manager, IDirect3DDevice9* device,
                                          const std::vector<GeomObject*>& group)
{
    manager.PushStates();
    for (GeomObject* const object : group)
    {
        if (object)
            RenderWithCaustic(manager, device, *object, false);
    }
    manager.PopStates();
}

void CFramePasses::RenderFishWithCaustic(CDeviceManager& manager, IDirect3DDevice9* device)
{
    std::stable_sort(m_Objects.Fish.begin(), m_Objects.Fish.end(), CompareByHeight);
    for (const FishRecord& fish : m_Objects.Fish)
    {
        for (GeomObject* const part : fish.Parts)
        {
            if (part)
                RenderWithCaustic(manager, device, *part, true);
        }
    }
}

// Each mesh through its material on the fixed-function vertex path, then its caustic layer.
void CFramePasses::RenderWithCaustic(CDeviceManager& manager, IDirect3DDevice9* device, GeomObject& object, bool fish)
{
    const bool caustic = m_pCaustic && m_pCaustic->IsInitialised();
    const std::pair<float, float>* const causticFog = m_CausticFogRange ? &*m_CausticFogRange : nullptr;
    for (uint32_t i = 0; i < object.GetMeshCount(); ++i)
    {
        Mesh* const mesh = object.GetMesh(i);
        mesh->SetUseMaterial(true);
        mesh->SetUseVertexShader(false);
        if (!fish)
            manager.SetRenderState(D3DRS_DEPTHBIAS, FloatBits(0.0f));
        object.Render(device, i);
        if (caustic)
            RenderCausticLayer(manager, device, object, i, fish ? kFishCausticDepthBias : kGroupCausticDepthBias,
                               fish ? nullptr : causticFog);
    }
}

void CFramePasses::RenderCausticLayer(CDeviceManager& manager, IDirect3DDevice9* device, GeomObject& object,
                                      uint32_t index, float depthBias, const std::pair<float, float>* fogRange)
{
    Mesh& mesh = *object.GetMesh(index);
    mesh.SetUseMaterial(false);
    manager.PushStates();
    m_pCaustic->SetTextureProjection(m_pCausticCamera, CausticAlphaMap(mesh));
    manager.SetRenderState(D3DRS_DEPTHBIAS, FloatBits(depthBias));
    if (fogRange)
    {
        manager.SetRenderState(D3DRS_FOGSTART, FloatBits(fogRange->first));
        manager.SetRenderState(D3DRS_FOGEND, FloatBits(fogRange->second));
    }
    object.Render(device, index);
    manager.PopStates();
    mesh.SetUseMaterial(true);
}

void CFramePasses::RenderWaterlilies(CDeviceManager& manager, IDirect3DDevice9* device)
{
    manager.PushStates();
    manager.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    manager.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    manager.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    for (GeomObject* const lily : m_Waterlilies)
    {
        for (uint32_t i = 0; lily && i < lily->GetMeshCount(); ++i)
            lily->Render(device, i);
    }
    manager.PopStates();
}


bool CompareByHeight(const FishRecord& a, const FishRecord& b)
{
    return a.Dummy->GetWorldPosition()[2] < b.Dummy->GetWorldPosition()[2];
}

void ClearDepth(IDirect3DDevice9* device)
{
    device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
}
