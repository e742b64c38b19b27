/*
 * Holds the pond frame's object lists and draws them pass by pass through the device manager's
 * render states. ReadTuning fills SFrameTuning and the fog from the shared tuning control. The
 * lists are filled from outside through Objects() and SetWaterlilies, and SetCausticLayer decides
 * whether RenderWithCaustic lays a caustic after each mesh. The group and lily passes push the
 * manager's states and pop them when done, while the fish pass sorts the fish by height on each
 * call and pushes nothing.
 */
#include "App/FramePasses.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Mesh/Mesh.h"
#include "Engine/Tuning/TuningFields.h"
#include "Lighting/Caustic.h"
#include "Lighting/CausticLayer.h"

#include <algorithm>
#include <cstdint>

namespace
{
// In the control file's order (the order missing keys are created in), the fog's keys between the
// visible rectangle's and the debug drawings'.
const TuningField<SFrameTuning> kVisibleRectKey[] = {{"DrawVilibleRect", &SFrameTuning::drawVisibleRect}};
// Read after the fog's keys; each entry binds a key to the SFrameTuning float that
// ReadTuningFields fills.
const TuningField<SFrameTuning> kDebugKeys[] = {
    {"NeedRenderPath", &SFrameTuning::needRenderPath},
    {"RenderBoxOcc", &SFrameTuning::renderBoxOcc},
    {"RenderBoxForeverOcc", &SFrameTuning::renderBoxForeverOcc},
    {"RenderBoxBorder", &SFrameTuning::renderBoxBorder},
    {"NeedRenderTrajectory", &SFrameTuning::needRenderTrajectory},
};
}  // namespace

// The fog reads from the same control, and both keep only a reference, so the control must outlive
// this object.
CFramePasses::CFramePasses(TuningControl& tuning) : m_Tuning(tuning), m_Fog(tuning)
{
}

void CFramePasses::ReadTuning(bool causticReady)
{
    // Visible rectangle, fog, then debug keys: this is the file's order, so a missing key is
    // created at its place; the fog's ranges come last, once every key is read.
    ReadTuningFields(m_Tuning, kVisibleRectKey, m_Settings);
    m_Fog.ReadTuning();
    ReadTuningFields(m_Tuning, kDebugKeys, m_Settings);
    m_Fog.ReadRanges(causticReady);
}

void CFramePasses::Forget()
{
    m_Objects = UnderwaterObjects();
    m_Waterlilies.clear();
    // With the caustic null, RenderWithCaustic draws every mesh without a layer until a new one is
    // set.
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
    // Alpha test plus source-alpha blending over what is already drawn; the fog's states are set
    // last.
    manager.SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    manager.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    manager.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    manager.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    manager.SetRenderState(D3DRS_LIGHTING, TRUE);
    m_Fog.SetGroupStates(manager);
}

void CFramePasses::SetFishFogRange(CDeviceManager& manager)
{
    m_Fog.SetFishRange(manager);
}

void CFramePasses::RenderGroupWithCaustic(CDeviceManager& manager, IDirect3DDevice9* device,
                                          const std::vector<GeomObject*>& group)
{
    // One push for the whole group, so the depth bias set per mesh is undone by the pop.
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
    // Re-sorted on every call; being stable, fish at equal height keep their order: dummies at Z
    // 2, -1, 2 give the -1 fish, then the first 2, then the second.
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
    for (uint32_t i = 0; i < object.GetMeshCount(); ++i)
    {
        Mesh* const mesh = object.GetMesh(i);
        mesh->SetUseMaterial(true);
        mesh->SetUseVertexShader(false);
        // Group meshes are drawn at zero depth bias; fish meshes keep whatever bias is current.
        if (!fish)
            manager.SetRenderState(D3DRS_DEPTHBIAS, FloatState(0.0f));
        object.Render(device, i);
        // Fish use their own depth bias and a null range; groups use the group bias and the fog's
        // caustic range.
        if (caustic)
            RenderCausticLayer(manager, device, *m_pCaustic, m_pCausticCamera, object, i,
                               fish ? kFishCausticDepthBias : kGroupCausticDepthBias,
                               fish ? nullptr : m_Fog.GetCausticRange());
    }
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
    // Index 2 is Z; both records need a non-null Dummy.
    return a.Dummy->GetWorldPosition()[2] < b.Dummy->GetWorldPosition()[2];
}

void ClearDepth(IDirect3DDevice9* device)
{
    // No rectangles means the whole viewport; depth goes to 1.0, the far plane, and colour and
    // stencil are left as they are.
    device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
}
