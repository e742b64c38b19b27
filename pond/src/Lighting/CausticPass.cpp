/*
 * Reads the caustic's tuning keys into SCausticSettings, starts the caustic with them, and pushes
 * the tunable values into it. Each frame, Render saves the manager's states and the device's
 * vertex shader and declaration. It runs BeginRender, DrawGrid and EndRender, puts the shader and
 * declaration back, may draw the preview, and pops the states. ReadTuning compares the brightness
 * values before and after a read to decide whether the brightness texture is made again. The free
 * functions give the light direction, the grid's centre and the preview rectangle.
 */
#include "Lighting/CausticPass.h"

#include "Engine/Graphics/DXUtil.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Tuning/TuningFields.h"
#include "Engine/Utils/ComRef.h"
#include "Engine/Utils/Log.h"
#include "Water/WaterSurface.h"

#include <cstdint>
#include <cstring>

namespace
{
// In the order the set-up has always read them (the order missing keys are created in).
const TuningField<SCausticSettings> kCausticFields[] = {
    {"Caustic.BrightStart", &SCausticSettings::brightStart},
    {"Caustic.TextureWidth", &SCausticSettings::textureWidth},
    {"Caustic.TextureHeight", &SCausticSettings::textureHeight},
    {"Caustic.BrightStep", &SCausticSettings::brightStep},
    {"Caustic.ProjectionWidth", &SCausticSettings::projectionWidth},
    {"Caustic.ProjectionHeight", &SCausticSettings::projectionHeight},
    {"Caustic.NormalScale", &SCausticSettings::normalScale},
    {"Caustic.Refraction", &SCausticSettings::refraction},
    {"Caustic.BottomHeight", &SCausticSettings::bottomHeight},
    {"Caustic.MipMapLodBias", &SCausticSettings::mipMapLodBias},
    {"Caustic.Preview.Visible", &SCausticSettings::previewVisible},
    {"Caustic.Preview.X", &SCausticSettings::previewX},
    {"Caustic.Preview.Y", &SCausticSettings::previewY},
    {"Caustic.Preview.Width", &SCausticSettings::previewWidth},
    {"Caustic.Preview.Height", &SCausticSettings::previewHeight},
};

// One texture-stage state to set, so the grid's stage set-up is a table walked in order.
struct SStageState
{
    DWORD stage;
    D3DTEXTURESTAGESTATETYPE type;
    DWORD value;
};

struct SRenderState
{
    D3DRENDERSTATETYPE state;
    DWORD value;
};

// Each triangle of the grid takes its grey from the brightness texture's mip chain and adds it.
const SStageState kGridStages[] = {
    {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},  {0, D3DTSS_COLOROP, D3DTOP_SELECTARG1},
    {0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE},  {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
    {0, D3DTSS_TEXCOORDINDEX, 0},          {1, D3DTSS_COLOROP, D3DTOP_DISABLE},
    {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
};

// One-plus-one blending adds each triangle's grey onto what is already in the target, so triangles
// that refraction squeezes on top of each other sum to brighter texels. Culling is off so every
// triangle is drawn whichever way it faces after the shader moves its vertices.
const SRenderState kGridBlend[] = {
    {D3DRS_SRCBLEND, D3DBLEND_ONE},       {D3DRS_DESTBLEND, D3DBLEND_ONE}, {D3DRS_ALPHABLENDENABLE, TRUE},
    {D3DRS_ALPHATESTENABLE, FALSE},       {D3DRS_CULLMODE, D3DCULL_NONE},
};

// The preview is the texture as it is: opaque, blended over the frame by its own alpha.
constexpr DWORD kPreviewAlpha = 255;
constexpr D3DCOLOR kPreviewVertexColour = 0xFFFFFFFF;

// States are DWORDs, so a float state such as the LOD bias travels as its bit pattern; memcpy
// copies the bytes without breaking aliasing rules (1.0f gives 0x3F800000).
DWORD FloatBits(float value)
{
    DWORD bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}
}  // namespace

CCausticPass::CCausticPass(CDeviceManager& manager, TuningControl& tuning)
    : m_Manager(manager), m_Tuning(tuning), m_Caustic(manager)
{
}

void CCausticPass::Init()
{
    ReadTuningFields(m_Tuning, kCausticFields, m_Settings);
    // The size keys are floats truncated to whole texels. A failed Init leaves IsInitialised
    // false, which Render and ReadTuning check.
    m_Caustic.Init(m_Settings.brightStart, static_cast<uint32_t>(m_Settings.textureWidth),
                   static_cast<uint32_t>(m_Settings.textureHeight), m_Settings.brightStep);
    // Runs whatever Init returned; the setters only store values.
    ApplySettings();
}

void CCausticPass::ReadTuning()
{
    // Kept so the brightness values can be compared after the read.
    const SCausticSettings before = m_Settings;
    ReadTuningFields(m_Tuning, kCausticFields, m_Settings);
    ApplySettings();
    const bool brightnessChanged =
        m_Settings.brightStart != before.brightStart || m_Settings.brightStep != before.brightStep;
    if (!brightnessChanged || !m_Caustic.IsInitialised())
        return;
    if (FAILED(m_Caustic.CreateBrightnessTexture(m_Settings.brightStart, m_Settings.brightStep)))
        LogPrint(GlobalLog, "FAILED to create caustic texture\n");
}

void CCausticPass::ApplySettings()
{
    m_Caustic.SetProjectionSize(m_Settings.projectionWidth, m_Settings.projectionHeight);
    m_Caustic.SetNormalScale(m_Settings.normalScale);
}

void CCausticPass::Render(CWaterSurface* water)
{
    if (!m_Caustic.IsInitialised())
        return;
    IDirect3DDevice9* const device = m_Manager.GetDevice();
    m_Manager.PushStates();
    // The queries add a reference each, which the saved pointers give back.
    ComRef<IDirect3DVertexShader9> savedShader;
    ComRef<IDirect3DVertexDeclaration9> savedDeclaration;
    device->GetVertexShader(&savedShader);
    device->GetVertexDeclaration(&savedDeclaration);
    // Taken before BeginRender, so the preview shows the same texture the grid is drawn into.
    IDirect3DTexture9* const texture = m_Caustic.GetTexture();
    // A failed BeginRender skips both the grid and the preview, but the saved shader and
    // declaration are still put back below.
    const bool drawn = SUCCEEDED(m_Caustic.BeginRender(CausticCentre(water), CausticLightDirection()));
    if (drawn)
        DrawGrid(water);
    device->SetVertexShader(savedShader.Get());
    device->SetVertexDeclaration(savedDeclaration.Get());
    // previewVisible is a float key, and any non-zero value shows the preview.
    if (drawn && m_Settings.previewVisible != 0.0f)
        DXUtil::DrawTexturedRectAlpha(device, CausticPreviewRect(m_Settings), texture, kPreviewAlpha, false, true,
                                      kPreviewVertexColour);
    m_Manager.PopStates();
}

// Onto the neutral grey. The refraction and bottom height given here enter the shader at the next
// frame's BeginRender, so an edit of them shows a frame later than the others.
void CCausticPass::DrawGrid(CWaterSurface* water)
{
    IDirect3DDevice9* const device = m_Manager.GetDevice();
    // BeginRender has already bound the target, so this clears the caustic texture and not the
    // back buffer.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, CCaustic::kNeutralGrey, 1.0f, 0);
    m_Caustic.SetRefraction(m_Settings.refraction);
    m_Caustic.SetBottomHeight(m_Settings.bottomHeight);
    // A positive bias moves sampling toward smaller, lighter mip levels of the brightness chain,
    // so the lines come out brighter.
    m_Manager.SetSamplerState(0, D3DSAMP_MIPMAPLODBIAS, FloatBits(m_Settings.mipMapLodBias));
    m_Manager.SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    for (const SStageState& s : kGridStages)
        m_Manager.SetTextureStageState(s.stage, s.type, s.value);
    for (const SRenderState& s : kGridBlend)
        m_Manager.SetRenderState(s.state, s.value);
    // No pixel shader, so the stage table decides the colour.
    device->SetPixelShader(nullptr);
    // With no grid, EndRender still runs and the target stays the cleared grey.
    if (water)
        water->DrawGeometry();
    m_Caustic.EndRender();
}

D3DXVECTOR3 CausticLightDirection()
{
    // Normalised, (0.25, -0.25, -1) has length sqrt(1.125) ≈ 1.061, giving about (0.236, -0.236,
    // -0.943).
    D3DXVECTOR3 direction(0.25f, -0.25f, -1.0f);
    D3DXVec3Normalize(&direction, &direction);
    return direction;
}

D3DXVECTOR3 CausticCentre(const CWaterSurface* water)
{
    if (!water)
        return D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    const auto [first, last] = water->GetVisibleCorners(true);
    // For example, corners (-100, -100, 0) and (100, 100, 0) give the origin.
    return (first + last) * 0.5f;
}

RECT CausticPreviewRect(const SCausticSettings& settings)
{
    const float x = settings.previewX;
    const float y = settings.previewY;
    // Each edge is truncated after the float sum. For example, x 10.7 and width 100.6 give left 10
    // and right 111 (from 111.3).
    return {LONG(x), LONG(y), LONG(x + settings.previewWidth), LONG(y + settings.previewHeight)};
}
