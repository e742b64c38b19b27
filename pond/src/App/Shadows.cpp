// The application's side of the soft shadows (from quality 4): the renderer made on three object
// groups of the loaded scene, its tuning, its two places in the frame, and its release. The lilies
// shade the fish and the fish shade the bottom, stones and trunks. Without the light camera or the
// first pond camera there is no renderer and the pond is drawn unshadowed.
#include "App/PondwickApp.h"

#include "App/PondShadows.h"
#include "App/ShadowCameraLink.h"
#include "Cameras/CameraLogic.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Lighting/ShadowTuning.h"

#include <cmath>

namespace
{
// The integer part; no number counts as 0.
int32_t WholePart(float value)
{
    if (!std::isfinite(value))
        return 0;
    return static_cast<int32_t>(std::fmax(std::fmin(value, 1e9f), -1e9f));
}
}  // namespace

void CPondwickApp::InitShadows()
{
    SPondShadows shadows = CreatePondShadows(*GetMainScene(), *CDeviceManager::GetInstance());
    if (!shadows.pRenderer)
        return;
    m_pShadowRenderer = std::move(shadows.pRenderer);
    m_pShadowCameraLink = std::make_unique<CShadowCameraLink>(*m_pShadowRenderer);
    if (m_pCameraLogic)
        m_pCameraLogic->SetShadowCamera(m_pShadowCameraLink.get(), shadows.CameraOffset);
    ReadShadowTuning();
}

void CPondwickApp::ReadShadowTuning()
{
    ::ReadShadowTuning(m_pShadowRenderer.get(), Tuning());
}

void CPondwickApp::ReleaseShadows()
{
    if (m_pCameraLogic)
        m_pCameraLogic->SetShadowCamera(nullptr, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    m_pShadowCameraLink.reset();
    if (m_pShadowRenderer)
        m_pShadowRenderer->Release();
    m_pShadowRenderer.reset();
}

bool CPondwickApp::AreShadowsOn()
{
    return m_pShadowRenderer && Tuning().ReadValue("EnableShadow") > 0.0f;
}

// Right after the depth buffer is cleared for them: every map drawn, blurred and projected into
// its mask.
void CPondwickApp::RenderShadows()
{
    if (!AreShadowsOn())
        return;
    ClearDepth(Devices().GetDevice());
    m_pShadowRenderer->Render();
}

// Mask 1 over the bottom, stones and trunks; mask 0 over the fish.
void CPondwickApp::ApplyShadowMask(int32_t index)
{
    if (!AreShadowsOn())
        return;
    m_pShadowRenderer->DrawTexturePreview(WholePart(Tuning().ReadValue("ShadowApplyMode")), index);
}
