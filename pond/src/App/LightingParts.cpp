// The application's side of the light: the soft shadows (from quality 4) and the caustic (with every
// scene, working from quality 3 on) made at their steps of the scene assembly, their places in the
// frame, the panel's edits of their keys and their release, and the fish's and dragonflies' shading.
// The light camera follows the viewer through the camera logic.
#include "App/PondwickApp.h"

#include "Cameras/CameraLogic.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Lighting/CausticPass.h"
#include "Lighting/PondShadows.h"

void CPondwickApp::InitShadows()
{
    m_pShadows = std::make_unique<CPondShadows>(*CDeviceManager::GetInstance(), Tuning());
    if (m_pShadows->Attach(*GetMainScene()) && m_pCameraLogic)
        m_pCameraLogic->SetShadowCamera(m_pShadows.get(), m_pShadows->GetCameraOffset());
}

void CPondwickApp::ReadShadowTuning()
{
    if (m_pShadows)
        m_pShadows->ReadTuning();
}

// First of the scene's parts to go: the camera logic stops moving the light camera.
void CPondwickApp::ReleaseShadows()
{
    if (m_pCameraLogic)
        m_pCameraLogic->SetShadowCamera(nullptr, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    m_pShadows.reset();
}

void CPondwickApp::RenderShadows()
{
    if (m_pShadows)
        m_pShadows->Render();
}

void CPondwickApp::ApplyShadowMask(int32_t index)
{
    if (m_pShadows)
        m_pShadows->ApplyMask(index);
}

void CPondwickApp::ReadCausticTuning()
{
    m_pCaustic = std::make_unique<CCausticPass>(*CDeviceManager::GetInstance(), Tuning());
    if (m_bCaustic)
        m_pCaustic->Init();
}

void CPondwickApp::RenderCaustic()
{
    if (m_pCaustic)
        m_pCaustic->Render(m_pWater->GetSurface());
}

void CPondwickApp::ReadCausticEdit()
{
    if (m_pCaustic)
        m_pCaustic->ReadTuning();
}

bool CPondwickApp::IsCausticReady() const
{
    return m_pCaustic && m_pCaustic->IsReady();
}

void CPondwickApp::ReleaseCaustic()
{
    m_pCaustic.reset();
}

void CPondwickApp::SetupMaterials(bool bump)
{
    m_Shading.Attach(*GetMainScene(), bump);
}
