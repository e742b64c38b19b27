/*
 * Builds and runs the shadow passes. Init checks the parameters, copies the object groups, and
 * creates a caster and a blur for each group but the last, a receiver for each group but the
 * first, and a mask for each receiver. Render, only while m_bReady holds, draws the caster maps,
 * blurs each one into the receiver of the same index, then fills the masks. A failed creation, a
 * missing render target or a failed mask pass clears m_bReady, and only Init sets it again.
 */
#include "Lighting/ShadowRenderer.h"

#include "Engine/Graphics/BlurRender.h"
#include "Engine/Graphics/DXUtil.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/GeomObject.h"
#include "Engine/Scene/Mesh/Mesh.h"
#include "Engine/Utils/ComRef.h"
#include "Engine/Utils/Log.h"
#include "Lighting/ShadowCaster.h"
#include "Lighting/ShadowErrors.h"
#include "Lighting/ShadowPassShaders.h"
#include "Lighting/ShadowReceiver.h"

namespace
{
// With these planes, SetProjectionSize(1000, 1000) gives exactly D3DXMatrixOrthoLH(2000, 2000, 1,
// 10000).
constexpr float kLightNearPlane = 1.0f;
constexpr float kLightFarPlane = 10000.0f;

bool ReadRenderTargetSize(IDirect3DDevice9* device, D3DSURFACE_DESC& desc)
{
    ComRef<IDirect3DSurface9> target;
    if (!device || FAILED(device->GetRenderTarget(0, &target)) || !target)
        return false;
    return SUCCEEDED(target->GetDesc(&desc));
}

// The texture a preview mode shows on its own, and whether it replaces the picture or multiplies it.
struct PreviewChoice
{
    bool bMask;
    size_t uIndex;
    D3DBLEND eSource;
    D3DBLEND eDestination;
};

// Any mode at or below kPreviewApplyMask, negatives included, multiplies mask maskIndex over the
// picture, because the destination becomes destination times source colour. Modes 1 and 2 show
// mask 0 or 1, and mode 3 shows caster 0's map, each replacing the picture. Every other mode, such
// as 7, falls to caster 1's map.
PreviewChoice ChoosePreview(int32_t mode, int32_t maskIndex)
{
    if (mode <= CShadowRenderer::kPreviewApplyMask)
        return {true, size_t(maskIndex), D3DBLEND_ZERO, D3DBLEND_SRCCOLOR};
    switch (mode)
    {
    case CShadowRenderer::kPreviewMask0:
        return {true, 0, D3DBLEND_ONE, D3DBLEND_ZERO};
    case CShadowRenderer::kPreviewMask1:
        return {true, 1, D3DBLEND_ONE, D3DBLEND_ZERO};
    case CShadowRenderer::kPreviewCaster0Map:
        return {false, 0, D3DBLEND_ONE, D3DBLEND_ZERO};
    default:
        return {false, 1, D3DBLEND_ONE, D3DBLEND_ZERO};
    }
}
}  // namespace

CShadowRenderer::CShadowRenderer() = default;

CShadowRenderer::~CShadowRenderer()
{
    Release();
}

bool CShadowRenderer::ParametersFit(const TInitParams& params) const
{
    if (!params.pDeviceManager || !params.pObjectGroups || !params.pShadowCamera)
        return false;
    // Each group but the last is a caster. Three groups give two casters, which need two size
    // pairs and two flags; extra entries are ignored, and zero or one group fails.
    const size_t casters = params.pObjectGroups->size() > 0 ? params.pObjectGroups->size() - 1 : 0;
    return casters >= 1 && params.CasterTargetSizes.size() >= casters && params.StaticFlags.size() >= casters;
}

CShadowRenderer& CShadowRenderer::Init(TInitParams params)
{
    // Release first, so a second Init starts from empty lists.
    Release();
    if (!ParametersFit(params))
    {
        LogPrint(GlobalLog,
                 "Shadow renderer: needs a device manager, a light camera, at least two object groups and a "
                 "target size pair and a static flag for each caster; the pond is drawn without shadows\n");
        m_bReady = false;
        return *this;
    }
    m_pScene = params.pScene;
    m_ObjectGroups = *params.pObjectGroups;
    m_pShadowCamera = params.pShadowCamera;
    m_pManager = params.pDeviceManager;
    m_bReady = true;

    D3DSURFACE_DESC renderTarget = {};
    if (!ReadRenderTargetSize(m_pManager->GetDevice(), renderTarget))
    {
        m_bReady = false;
        LogShadowError(kShadowLineInitRenderTarget);
        return *this;
    }
    // A zero uMaskSize takes the mask size from render target 0, for example 1024 x 768; any other
    // value makes the mask that square.
    const uint32_t maskWidth = params.uMaskSize ? params.uMaskSize : renderTarget.Width;
    const uint32_t maskHeight = params.uMaskSize ? params.uMaskSize : renderTarget.Height;

    // Caster failure is not checked here: a caster whose target could not be made reports it
    // through IsOk, which CheckCastersAndBlurs reads at the next IsReady or Render.
    CreateCasters(params);
    for (size_t k = 1; k < m_ObjectGroups.size(); ++k)
        m_Receivers.push_back(
            std::make_unique<CShadowReceiver>(m_ObjectGroups[k], m_pShadowCamera, m_pScene, m_pManager));
    CreateMasks(maskWidth, maskHeight, params.uMaskFallbackSize);
    return *this;
}

void CShadowRenderer::CreateCasters(const TInitParams& params)
{
    const size_t casterCount = m_ObjectGroups.size() - 1;
    for (size_t k = 0; k < casterCount; ++k)
    {
        auto caster = std::make_unique<CShadowCaster>(m_ObjectGroups[k], m_pShadowCamera, m_pScene, m_pManager,
                                                      params.StaticFlags[k]);
        caster->InitTarget(params.CasterTargetSizes[k].first, params.CasterTargetSizes[k].second);
        m_Casters.push_back(std::move(caster));
    }
    // ParametersFit guarantees at least one caster, so back() exists. The last caster draws the
    // last group, which the final receiver also draws, into its depth.
    m_Casters.back()->SetDepthObjects(m_ObjectGroups.back());
    for (size_t k = 0; k < casterCount; ++k)
        m_Blurs.push_back(std::make_unique<CRandomBlur>(m_pManager->GetDevice(), m_Casters[k]->GetTexture(),
                                                        params.StaticFlags[k]));
}

void CShadowRenderer::CreateMasks(uint32_t width, uint32_t height, uint32_t fallbackEdge)
{
    IDirect3DDevice9* const device = m_pManager->GetDevice();
    for (size_t k = 0; k < m_Receivers.size(); ++k)
        m_Masks.push_back(std::make_unique<CRenderToTexture>());
    for (const std::unique_ptr<CRenderToTexture>& mask : m_Masks)
    {
        mask->SetClearColour(1.0f, 1.0f, 1.0f, 1.0f);
        // The preferred size first, then a fallbackEdge square. On a double failure the loop stops
        // and the remaining masks get no Init, which IsMaskUsable and RenderMask check; the error
        // is logged once.
        if (SUCCEEDED(mask->Init(device, true, width, height, true)) ||
            SUCCEEDED(mask->Init(device, true, fallbackEdge, fallbackEdge, true)))
            continue;
        m_bReady = false;
        LogShadowError(kShadowLineMaskTarget);
        return;
    }
}

// The && skips IsOk once m_bReady is false, so after the first failure no caster or blur is asked
// again and the result stays false.
bool CShadowRenderer::CheckCastersAndBlurs()
{
    if (!m_bReady)
        return false;
    for (const std::unique_ptr<CShadowCaster>& caster : m_Casters)
        m_bReady = m_bReady && caster->IsOk();
    for (const std::unique_ptr<CRandomBlur>& blur : m_Blurs)
        m_bReady = m_bReady && blur->IsOk();
    return m_bReady;
}

bool CShadowRenderer::IsReady()
{
    return CheckCastersAndBlurs();
}

void CShadowRenderer::Render()
{
    if (!CheckCastersAndBlurs())
        return;
    // The shaders stay off the device for all three steps and come back when fixedFunction goes at
    // the end of this scope.
    const CShadowPassShaders fixedFunction(m_pManager->GetDevice());
    RenderMaps();
    BlurMaps();
    RenderMasks();
}

void CShadowRenderer::RenderMaps()
{
    SetMaterialsEnabled(false);
    // The casters draw from the last to the first with materials off; materials are switched back
    // on for the rest of the frame.
    for (size_t k = m_Casters.size(); k-- > 0;)
        m_Casters[k]->Render();
    SetMaterialsEnabled(true);
}

void CShadowRenderer::BlurMaps()
{
    for (size_t k = 0; k < m_Receivers.size(); ++k)
    {
        CRandomBlur& blur = *m_Blurs[k];
        // The source is set again each frame because a caster's texture can be made anew, as after
        // a device loss. Each blur is invalidated so it renders from this frame's map.
        blur.SetSourceTexture(m_Casters[k]->GetTexture());
        blur.Invalidate();
        m_Receivers[k]->SetShadowTexture(blur.Render());
    }
}

void CShadowRenderer::RenderMasks()
{
    SetMaterialsEnabled(false);
    for (size_t k = m_Masks.size(); k-- > 0;)
        RenderMask(k);
    SetMaterialsEnabled(true);
}

void CShadowRenderer::RenderMask(size_t index)
{
    CRenderToTexture& mask = *m_Masks[index];
    // A mask without a target, or one that cannot begin, stops the shadows without a log line; a
    // failed EndRender does too.
    if (!mask.IsInitialised() || FAILED(mask.BeginRender()))
    {
        m_bReady = false;
        return;
    }
    // The mask clears itself to white, depth 1 and stencil 0.
    m_Receivers[index]->Render();
    if (FAILED(mask.EndRender()))
        m_bReady = false;
}

void CShadowRenderer::SetMaterialsEnabled(bool enabled) const
{
    for (const ObjectGroup& group : m_ObjectGroups)
        for (GeomObject* const object : group)
            for (uint32_t index = 0; index < object->GetMeshCount(); ++index)
                object->GetMesh(index)->SetUseMaterial(enabled);
}

// Signed, so a negative preview index is rejected instead of wrapping to a huge size_t.
bool CShadowRenderer::IsMaskUsable(int32_t index) const
{
    return index >= 0 && size_t(index) < m_Masks.size() && m_Masks[index]->IsInitialised();
}

IDirect3DTexture9* CShadowRenderer::GetMaskTexture(size_t index)
{
    return IsMaskUsable(int32_t(index)) ? m_Masks[index]->GetTexture() : nullptr;
}

IDirect3DTexture9* CShadowRenderer::GetCasterTexture(size_t index)
{
    return index < m_Casters.size() ? m_Casters[index]->GetTexture() : nullptr;
}

const CRandomBlur* CShadowRenderer::GetBlur(size_t index) const
{
    return index < m_Blurs.size() ? m_Blurs[index].get() : nullptr;
}

D3DXCOLOR CShadowRenderer::GetShadowColor() const
{
    // SetShadowColor gives every caster the same colour, so the first one stands for all.
    return m_Casters.empty() ? D3DXCOLOR(0.0f, 0.0f, 0.0f, 1.0f) : m_Casters.front()->GetColor();
}

void CShadowRenderer::DrawTexturePreview(int32_t mode, int32_t index)
{
    // An index without a usable mask draws nothing, even in the caster-map modes.
    if (!IsReady() || !IsMaskUsable(index))
        return;
    IDirect3DDevice9* const device = m_pManager->GetDevice();
    D3DSURFACE_DESC renderTarget = {};
    if (!ReadRenderTargetSize(device, renderTarget))
    {
        // The renderer stops for good, so later previews and frames return at IsReady and the line
        // is logged once.
        m_bReady = false;
        LogShadowError(kShadowLinePreviewRenderTarget);
        return;
    }
    const RECT rect = {0, 0, LONG(renderTarget.Width), LONG(renderTarget.Height)};
    const PreviewChoice choice = ChoosePreview(mode, index);
    IDirect3DTexture9* const texture = choice.bMask ? GetMaskTexture(choice.uIndex) : GetCasterTexture(choice.uIndex);
    if (!texture)
        return;
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    m_pManager->SetTransform(D3DTS_WORLD, &identity);
    DXUtil::DrawTexturedRect(device, rect, texture, 255, choice.eSource, choice.eDestination, true, 0xFFFFFFFF);
}

void CShadowRenderer::SetProjectionSize(float halfWidth, float halfHeight)
{
    if (m_pShadowCamera)
        m_pShadowCamera->SetOrthographic(2.0f * halfWidth, 2.0f * halfHeight, kLightNearPlane, kLightFarPlane);
}

void CShadowRenderer::SetBlurParameters(int32_t iterations, int32_t steps, float displacement)
{
    for (const std::unique_ptr<CRandomBlur>& blur : m_Blurs)
        blur->SetParameters(iterations, steps, displacement);
}

void CShadowRenderer::SetShadowColor(float r, float g, float b, float a)
{
    for (const std::unique_ptr<CShadowCaster>& caster : m_Casters)
        caster->SetColor(D3DXCOLOR(r, g, b, a));
}

void CShadowRenderer::InvalidateStaticShadows()
{
    // The casters are invalidated so static maps draw again at the next Render.
    for (const std::unique_ptr<CShadowCaster>& caster : m_Casters)
        caster->Invalidate();
    for (const std::unique_ptr<CRandomBlur>& blur : m_Blurs)
        blur->Invalidate();
}

void CShadowRenderer::SetCameraPosition(const D3DXVECTOR3& position)
{
    if (m_pShadowCamera)
        m_pShadowCamera->SetPosition(position);
}

// With empty lists every setter and pass does nothing, which is what calls after a refused Init
// rely on. The blurs go before the casters whose textures they were given.
void CShadowRenderer::Release()
{
    m_Blurs.clear();
    m_Receivers.clear();
    m_Casters.clear();
    m_Masks.clear();
    m_ObjectGroups.clear();
    // The scene and its light camera may go right after.
    m_pShadowCamera = nullptr;
    m_pScene = nullptr;
    m_bReady = false;
}
