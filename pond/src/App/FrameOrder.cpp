// The pond's frame: the cameras, the underwater world drawn under fog, then the lilies and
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
#include "Fish/PondFish.h"
#include "Lighting/CausticPass.h"

void CPondwickApp::RenderScene()
{
    Scene* const scene = GetMainScene();
    if (!scene)
        return;
    CDeviceManager& manager = *CDeviceManager::GetInstance();
    CDebugInfo::GetInstance()->ClearFrame();
    scene->GetLightList().Apply();
    UpdateCamera();
    UpdateFish();
    // The hierarchy's one update this frame: every pass below reads these matrices, and the final
    // scene pass draws them as they stand (the dragonfly's flight updates its model when it moves).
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
    const bool refraction = m_pWater->HasRefraction();
    if (refraction && camera)
    {
        camera->SetFieldOfView(fieldOfView * m_pWater->GetRefractFovFactor());
        camera->Apply();
    }
    // The lilies cast shadows.
    SetWaterliliesVisible(true);
    RenderShadows();
    // The underwater picture goes into the refraction target that the water shows through its
    // waves; a target that does not take it leaves the picture in the frame.
    m_pWater->BeginRefraction();
    SetWaterliliesVisible(false);
    RenderUnderwater();

    // The water's pass leaves its sampler and wrap states to nobody after it.
    manager.PushStates();
    if (refraction)
    {
        m_pWater->EndRefraction();
        if (camera)
        {
            camera->SetFieldOfView(fieldOfView);
            camera->Apply();
        }
        m_pWater->SetRefractionSamplerStates();
    }
    RenderFishWaves();
    if (refraction)
        RenderWater();
    manager.PopStates();
    RenderCaustic();
    if (m_Passes.GetTuning().drawVisibleRect != 0.0f)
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
    const SFrameTuning& tuning = m_Passes.GetTuning();
    if (tuning.needRenderPath > 0.0f)
        DrawGrids();
    if (tuning.needRenderTrajectory > 0.0f)
        DrawTrajectories();
    manager.PopStates();
}

// After the caustic's set-up, whose fog range it reads.
void CPondwickApp::ReadFrameTuning()
{
    m_Passes.ReadTuning(IsCausticReady());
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
    const SFrameTuning& tuning = m_Passes.GetTuning();
    m_pFish->DrawGrids(Devices().GetDevice(), tuning.renderBoxOcc > 0.0f, tuning.renderBoxForeverOcc > 0.0f,
                       tuning.renderBoxBorder > 0.0f);
}

void CPondwickApp::DrawTrajectories()
{
    m_pFish->DrawTrajectories();
}

// The camera logic's numbers; without it (no pond camera) the fish hear of the first camera.
void CPondwickApp::UpdateFish()
{
    const bool logic = m_pCameraLogic != nullptr;
    m_pFish->Update(logic ? m_pCameraLogic->GetCurrentNumber() : 0, logic ? m_pCameraLogic->GetNextNumber() : 0);
}

void CPondwickApp::DrawVisibleRect()
{
    m_pFish->DrawVisibleRect(m_pCameraLogic ? m_pCameraLogic->GetCurrentNumber() : 0);
}

void CPondwickApp::RenderFishWaves()
{
    m_pFish->RenderWaves(m_pWater->GetSurface());
}

