/*
 * Projects the blurred shadow map onto a receiver group. ShadowTextureMatrix builds the texture
 * transform from the viewer's camera space into the light's map. Render sets stage 0 to make
 * coordinates from each vertex's camera-space position through that transform and to output the
 * sampled texel, then draws every mesh of the group between the manager's PushStates and
 * PopStates. SetShadowTexture must have been given this frame's map first.
 */
#include "Lighting/ShadowReceiver.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Graph/Scene.h"

#include <utility>

namespace
{
// Outside the map no shadow falls.
constexpr D3DCOLOR kNoShadow = 0xFFFFFFFF;
}  // namespace

D3DXMATRIX ShadowTextureMatrix(Camera* viewer, Camera* light)
{
    D3DXMATRIX matrix;
    D3DXMatrixIdentity(&matrix);
    if (!viewer || !light)
        return matrix;
    // Both view matrices are brought up to date before use, so a camera moved since its last
    // update is seen where it is now.
    viewer->UpdateViewMatrix();
    light->UpdateViewMatrix();
    D3DXMATRIX cameraToWorld;
    D3DXMatrixInverse(&cameraToWorld, nullptr, &viewer->GetViewMatrix());
    D3DXMATRIX flip;
    D3DXMatrixScaling(&flip, 1.0f, -1.0f, 1.0f);
    D3DXMATRIX half;
    D3DXMatrixScaling(&half, 0.5f, 0.5f, 1.0f);
    D3DXMATRIX centre;
    D3DXMatrixTranslation(&centre, 0.5f, 0.5f, 0.0f);
    // D3DX matrices act on row vectors, so the factors apply left to right: viewer camera space to
    // world, to the light's view, to its orthographic clip space, then y negated, x and y halved,
    // and 0.5 added. A clip point (0.2, 0.6) becomes (0.2, -0.6), then (0.1, -0.3), then u = 0.6,
    // v = 0.2. The orthographic projection leaves w at 1, so no divide is needed.
    matrix = cameraToWorld * light->GetViewMatrix() * light->GetProjectionMatrix() * flip * half * centre;
    return matrix;
}

CShadowReceiver::CShadowReceiver(std::vector<GeomObject*> objects, Camera* shadowCamera, Scene* scene,
                                 CDeviceManager* manager)
    : m_Objects(std::move(objects)), m_pShadowCamera(shadowCamera), m_pScene(scene), m_pManager(manager)
{
}

void CShadowReceiver::Render() const
{
    IDirect3DDevice9* const device = m_pManager->GetDevice();
    m_pManager->PushStates();
    m_pManager->SetRenderState(D3DRS_FOGENABLE, FALSE);
    m_pManager->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    m_pManager->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);

    const D3DXMATRIX toMap = ShadowTextureMatrix(m_pScene ? m_pScene->GetCurrentCamera() : nullptr, m_pShadowCamera);
    // COUNT2 keeps only u and v of the transformed position; the white border colour makes
    // anything outside the map unshadowed.
    m_pManager->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
    m_pManager->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    device->SetTransform(D3DTS_TEXTURE0, &toMap);
    m_pManager->SetSamplerState(0, D3DSAMP_BORDERCOLOR, kNoShadow);
    m_pManager->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_BORDER);
    m_pManager->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_BORDER);
    m_pManager->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    m_pManager->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_pManager->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    m_pManager->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    for (DWORD stage = 1; stage < CDeviceManager::kTextureStageCount; ++stage)
    {
        m_pManager->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
        m_pManager->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    }
    device->SetTexture(0, m_pShadowTexture);
    for (DWORD stage = 1; stage < CDeviceManager::kTextureStageCount; ++stage)
        device->SetTexture(stage, nullptr);

    // With the materials switched off each mesh shows only the projected map.
    for (GeomObject* const object : m_Objects)
        for (uint32_t mesh = 0; mesh < object->GetMeshCount(); ++mesh)
            object->Render(device, mesh);
    m_pManager->PopStates();
}
