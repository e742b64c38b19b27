// The pond's frame: cameras and fade, the underwater world drawn under fog, then the lilies and
// the objects above the water. The same scene serves every pass; the groups are shown and hidden
// so that each pass draws its own objects.
#include "App/PondwickApp.h"

#include "Cameras/CameraLogic.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Overlay/DebugInfo.h"
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Scene/Graph/SceneLights.h"
#include "Engine/Tuning/TuningControl.h"
#include "Fish/AquaSystem.h"
#include "Lighting/CausticPass.h"

void CPondwickApp::RenderScene()
{
    Scene* const scene = GetMainScene();
    if (!scene)
        return;
    CDeviceManager& manager = *CDeviceManager::GetInstance();
    // The shell clears the following frames with it.
    SetClearColor(D3DCOLOR_ARGB(255, 255, 255, 255));
    CDebugInfo::GetInstance()->ClearFrame();
    scene->GetLightList().Apply();
    if (m_pCameraLogic)
    {
        if (const std::optional<float> level = m_pCameraLogic->GetFadeLevel(m_Timer.GetTime()))
            Fade().SetLevel(*level);
    }
    UpdateCamera();
    UpdateFish();
    scene->GetRoot()->Update();

    Camera* const camera = scene->GetCurrentCamera();
    float fieldOfView = 0.0f;
    if (camera)
    {
        camera->Apply();
        fieldOfView = camera->GetFieldOfView();
    }
    HandCameraToWater(
        ChooseWaterCamera(camera, m_Cameras, m_pCameraLogic ? m_pCameraLogic->GetCurrentCamera() : nullptr));
    SetUnderwaterGroupsVisible(true);
    // The underwater picture looks a little wider, so that the waves may bend it at the edges.
    if (!m_bNoRefraction && camera)
    {
        camera->SetFieldOfView(fieldOfView * m_fRefractCameraFovFactor);
        camera->Apply();
    }
    // The lilies cast shadows.
    SetWaterliliesVisible(true);
    RenderShadows();
    // The underwater picture goes into the refraction target that the water shows through its
    // waves; a target that does not take it leaves the picture in the frame.
    const bool intoRefraction = !m_bNoRefraction && SUCCEEDED(m_RefractionTarget.BeginRender());
    SetWaterliliesVisible(false);
    RenderUnderwater();

    // The water's pass leaves its sampler and wrap states to nobody after it.
    manager.PushStates();
    if (!m_bNoRefraction)
    {
        if (intoRefraction)
            m_RefractionTarget.EndRender();
        if (camera)
        {
            camera->SetFieldOfView(fieldOfView);
            camera->Apply();
        }
        if (m_RefractionTarget.IsNonPow2())
            SetRefractionSamplerStates(manager);
    }
    RenderFishWaves();
    if (!m_bNoRefraction)
        RenderWater();
    manager.PopStates();
    RenderCaustic();
    if (Tuning().ReadValue("DrawVilibleRect") != 0.0f)
        DrawVisibleRect();
    UpdateWaterlilies();
    UpdateDragonfly();

    SetUnderwaterGroupsVisible(false);
    HideFish();
    SetWaterliliesVisible(true);
    RenderWaterlilies();
    SetWaterliliesVisible(false);
    manager.SetRenderState(D3DRS_FOGENABLE, FALSE);
    scene->Render();
}

// Into whatever target is current: the groups under fog, then, over a fresh depth buffer, the fish.
void CPondwickApp::RenderUnderwater()
{
    CDeviceManager& manager = *CDeviceManager::GetInstance();
    IDirect3DDevice9* const device = Devices().GetDevice();
    manager.PushStates();
    m_Passes.SetUnderwaterStates(manager);
    ClearDepth(device);
    m_Passes.SetCausticLayer(m_pCaustic ? m_pCaustic->GetReadyCaustic() : nullptr, GetMainScene()->GetCurrentCamera());
    for (const std::vector<GeomObject*>* group : m_Passes.UnderwaterGroups())
        RenderGroupWithCaustic(*group);
    ApplyShadowMask(1);
    // The fish over the scenery, whatever lies nearer.
    ClearDepth(device);
    m_Passes.SetFishFogRange(manager);
    RenderFishWithCaustic();
    ApplyShadowMask(0);
    if (Tuning().ReadValue("NeedRenderPath") > 0.0f)
        DrawGrids();
    if (Tuning().ReadValue("NeedRenderTrajectory") > 0.0f)
        DrawTrajectories();
    manager.PopStates();
}

// A refraction target of any size is read without wrapping or filtering between its texels.
void CPondwickApp::SetRefractionSamplerStates(CDeviceManager& manager)
{
    for (const D3DSAMPLERSTATETYPE address : {D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV, D3DSAMP_ADDRESSW})
        manager.SetSamplerState(0, address, D3DTADDRESS_CLAMP);
    manager.SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_NONE);
    manager.SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    manager.SetRenderState(D3DRS_WRAP0, 0);
}

void CPondwickApp::UpdateCamera()
{
    if (m_pCameraLogic)
        m_pCameraLogic->UpdateCamera();
}

void CPondwickApp::RenderGroupWithCaustic(const std::vector<GeomObject*>& group)
{
    m_Passes.RenderGroupWithCaustic(*CDeviceManager::GetInstance(), Devices().GetDevice(), group);
}

void CPondwickApp::RenderFishWithCaustic()
{
    m_Passes.RenderFishWithCaustic(*CDeviceManager::GetInstance(), Devices().GetDevice());
}

void CPondwickApp::SetGroupVisible(const std::vector<GeomObject*>& group, bool visible)
{
    CFramePasses::SetGroupVisible(group, visible);
}

void CPondwickApp::SetUnderwaterGroupsVisible(bool visible)
{
    for (const std::vector<GeomObject*>* group : m_Passes.UnderwaterGroups())
        SetGroupVisible(*group, visible);
}

void CPondwickApp::HideFish()
{
    m_Passes.HideFish();
}

void CPondwickApp::SetWaterliliesVisible(bool visible)
{
    m_Passes.SetWaterliliesVisible(visible);
}

void CPondwickApp::RenderWaterlilies()
{
    m_Passes.RenderWaterlilies(*CDeviceManager::GetInstance(), Devices().GetDevice());
}

// The fish system's obstacle grids and the current group's paths, as debug drawings.
void CPondwickApp::DrawGrids()
{
    if (m_pAquaSystem)
        m_pAquaSystem->DrawGrids(Devices().GetDevice(), Tuning().ReadValue("RenderBoxOcc") > 0.0f,
                                 Tuning().ReadValue("RenderBoxForeverOcc") > 0.0f, Tuning().ReadValue("RenderBoxBorder") > 0.0f);
}

void CPondwickApp::DrawTrajectories()
{
    if (m_pAquaSystem)
        m_pAquaSystem->DrawTrajectories();
}

