/*
 * Draws one caster group's shadow map into a square render target from the light camera's view.
 * Render fills the target in two steps: the depth objects write depth only, then the casters are
 * drawn on top as silhouettes in the shadow colour. Each silhouette's alpha comes from its
 * material's texture, or from the colour itself when there is none. A static caster redraws only
 * until it has rendered once with the current target texture. A failure in InitTarget, BeginRender
 * or EndRender clears m_bOk, and from then on Render draws nothing. Once a render is attempted,
 * the scene's current camera is applied again, even after a failed BeginRender, so the main view
 * gets its transforms back.
 */
#include "Lighting/ShadowCaster.h"

#include "Engine/Effects/Material.h"
#include "Engine/Effects/MaterialMapSlots.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/TexMap.h"
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Scene/Mesh/Mesh.h"
#include "Lighting/ShadowErrors.h"

namespace
{
// The depth pass writes depth and leaves the white colour as it is.
constexpr D3DCOLOR kDepthPassFactor = 0xFFFF0000;

struct RenderState
{
    D3DRENDERSTATETYPE state;
    DWORD value;
};

const RenderState kMapStates[] = {
    {D3DRS_ZENABLE, TRUE},
    {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
    {D3DRS_ZWRITEENABLE, TRUE},
    {D3DRS_FOGENABLE, FALSE},
};

// With a source factor of zero and a destination factor of one, the blend keeps the target's
// colour, while z-writes from kMapStates still store depth.
const RenderState kDepthPassStates[] = {
    {D3DRS_ALPHATESTENABLE, FALSE},
    {D3DRS_ALPHABLENDENABLE, TRUE},
    {D3DRS_SRCBLEND, D3DBLEND_ZERO},
    {D3DRS_DESTBLEND, D3DBLEND_ONE},
    {D3DRS_TEXTUREFACTOR, kDepthPassFactor},
};

// Standard alpha blending over the white map, with the alpha test on so that texels failing it
// leave no shadow.
const RenderState kSilhouetteStates[] = {
    {D3DRS_ALPHATESTENABLE, TRUE},
    {D3DRS_ALPHABLENDENABLE, TRUE},
    {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
    {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
};

void SetRenderStates(CDeviceManager& manager, const RenderState* states, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        manager.SetRenderState(states[i].state, states[i].value);
}

template <size_t N>
void SetRenderStates(CDeviceManager& manager, const RenderState (&states)[N])
{
    SetRenderStates(manager, states, N);
}

DWORD ColourChannel(float value)
{
    // The value is clamped to [0, 1] and rounded to nearest, so 0.5 gives 127.5 + 0.5, which is
    // 128.
    if (value >= 1.0f)
        return 255;
    if (value <= 0.0f)
        return 0;
    return DWORD(value * 255.0f + 0.5f);
}

// The first texture of the material's map in the slot, if it has any.
IDirect3DBaseTexture9* FirstTexture(Material& material, int32_t slot)
{
    Map& map = material.GetMap(slot);
    // A map with no textures gives null, and the caller then falls back.
    return map.GetTextureCount() > 0 ? map.GetTextures()[0] : nullptr;
}

// A leaf's or a fin's silhouette follows the alpha of its texture: DiffuseAlpha first, then Alpha.
IDirect3DBaseTexture9* SilhouetteAlphaTexture(const Mesh& mesh)
{
    Material* const material = mesh.GetMaterial();
    if (!material)
        return nullptr;
    // DiffuseAlpha is checked before Alpha; the first slot that has a texture wins.
    for (const int32_t slot : {int32_t(kSlotDiffuseAlpha), int32_t(kSlotAlpha)})
        if (IDirect3DBaseTexture9* const texture = FirstTexture(*material, slot))
            return texture;
    return nullptr;
}
}  // namespace

D3DCOLOR ShadowColorToFactor(const D3DXCOLOR& colour)
{
    // The colour is packed as A, R, G, B from high byte to low, so colour (r 0, g 0, b 0, a 0.5)
    // gives 0x80000000.
    return ColourChannel(colour.a) << 24 | ColourChannel(colour.r) << 16 | ColourChannel(colour.g) << 8 |
           ColourChannel(colour.b);
}

CShadowCaster::CShadowCaster(std::vector<GeomObject*> objects, Camera* shadowCamera, Scene* scene,
                             CDeviceManager* manager, bool isStatic)
    : m_Objects(std::move(objects)), m_pShadowCamera(shadowCamera), m_pScene(scene), m_pManager(manager),
      m_bStatic(isStatic)
{
    // The map starts white: where nothing is drawn, nothing is shaded.
    m_Target.SetClearColour(1.0f, 1.0f, 1.0f, 1.0f);
}

bool CShadowCaster::InitTarget(uint32_t preferredEdge, uint32_t fallbackEdge)
{
    IDirect3DDevice9* const device = m_pManager->GetDevice();
    // The fallback edge is tried only when the preferred one fails, for example 512 first and then
    // 128.
    if (SUCCEEDED(m_Target.Init(device, true, preferredEdge, preferredEdge, false)) ||
        SUCCEEDED(m_Target.Init(device, true, fallbackEdge, fallbackEdge, false)))
        return true;
    // Clearing m_bOk stops every later Render from drawing into a target that does not exist.
    m_bOk = false;
    LogShadowError(kShadowLineCasterTarget);
    return false;
}

void CShadowCaster::Render()
{
    IDirect3DTexture9* const texture = GetTexture();
    // The skip needs a finished earlier render and the same texture pointer; a new texture from
    // the target forces a redraw.
    if (m_bStatic && m_bRendered && texture == m_pLastTexture)
        return;
    // This is recorded before the m_bOk check, so a broken caster is not retried on every frame
    // either.
    m_pLastTexture = texture;
    if (!m_bOk || !m_pShadowCamera)
        return;

    // The light camera is applied first, so both passes use its transforms.
    m_pShadowCamera->Apply();
    // The target clears itself to white, depth 1 and stencil 0.
    if (FAILED(m_Target.BeginRender()))
    {
        m_bOk = false;
        // The viewer is restored and the caster marked rendered, so a static caster does not retry
        // this frame's failure.
        GiveTheViewerItsTransforms();
        m_bRendered = true;
        return;
    }
    IDirect3DDevice9* const device = m_pManager->GetDevice();
    // Pushed here and popped after the draws, so none of the states below leak into the rest of
    // the frame.
    m_pManager->PushStates();
    SetRenderStates(*m_pManager, kMapStates);
    // Stage 0 outputs the texture factor's colour and alpha; all later stages are disabled and
    // every texture is unbound.
    m_pManager->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    m_pManager->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_pManager->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
    m_pManager->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    for (DWORD stage = 1; stage < CDeviceManager::kTextureStageCount; ++stage)
    {
        m_pManager->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
        m_pManager->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    }
    for (DWORD stage = 0; stage < CDeviceManager::kTextureStageCount; ++stage)
        device->SetTexture(stage, nullptr);

    // Depth is drawn first, so silhouettes behind the depth objects fail the LESSEQUAL test.
    DrawDepthObjects(device);
    DrawSilhouettes(device);
    m_pManager->PopStates();
    if (FAILED(m_Target.EndRender()))
        m_bOk = false;
    GiveTheViewerItsTransforms();
    m_bRendered = true;
}

void CShadowCaster::DrawDepthObjects(IDirect3DDevice9* device) const
{
    SetRenderStates(*m_pManager, kDepthPassStates);
    for (GeomObject* const object : m_DepthObjects)
        for (uint32_t mesh = 0; mesh < object->GetMeshCount(); ++mesh)
        {
            // The receivers are hidden outside their own passes; here they must be drawn.
            const bool visible = object->IsVisible();
            // The object's visibility is forced on only for this one draw, then restored.
            object->SetVisible(true, true);
            object->Render(device, mesh);
            object->SetVisible(visible, true);
        }
}

void CShadowCaster::DrawSilhouettes(IDirect3DDevice9* device) const
{
    SetRenderStates(*m_pManager, kSilhouetteStates);
    // The silhouettes take the shadow colour through the texture factor.
    m_pManager->SetRenderState(D3DRS_TEXTUREFACTOR, ShadowColorToFactor(m_Colour));
    for (GeomObject* const object : m_Objects)
        for (uint32_t index = 0; index < object->GetMeshCount(); ++index)
        {
            IDirect3DBaseTexture9* const alpha = SilhouetteAlphaTexture(*object->GetMesh(index));
            // With an alpha texture, the shape follows the texture's alpha and the colour stays
            // the factor's; without one, the whole mesh is cut at the factor's alpha.
            m_pManager->SetTextureStageState(0, D3DTSS_ALPHAARG1, alpha ? D3DTA_TEXTURE : D3DTA_TFACTOR);
            device->SetTexture(0, alpha);
            object->Render(device, index);
        }
}

void CShadowCaster::GiveTheViewerItsTransforms() const
{
    // Without a scene or a current camera, nothing is applied.
    Camera* const viewer = m_pScene ? m_pScene->GetCurrentCamera() : nullptr;
    if (viewer)
        viewer->Apply();
}
