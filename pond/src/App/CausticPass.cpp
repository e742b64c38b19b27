/*
 * Implements the caustic's set-up, tuning edits and per-frame pass as free functions over a
 * CCaustic, with CPondwickApp methods that forward to them only while m_pCaustic exists. Set-up
 * reads the "Caustic.*" keys once, and each Apply function re-reads just its own keys. Each frame,
 * RenderCausticPass pushes the manager's states and saves the vertex shader and declaration. It
 * then binds the caustic target at the grid's middle along a fixed light, clears it to grey and
 * additively draws the water geometry. Finally it restores the shader and declaration, may draw a
 * preview, and pops the states.
 */
#include "App/CausticPass.h"

#include "App/PondwickApp.h"
#include "Engine/Graphics/DXUtil.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Tuning/TuningControl.h"
#include "Engine/Utils/ComRef.h"
#include "Engine/Utils/Log.h"
#include "Lighting/Caustic.h"
#include "Water/WaterSurface.h"

#include <cstdint>
#include <cstring>

namespace
{
// One texture stage state, applied in table order by SetGridStates.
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

// ONE/ONE blending adds each triangle's grey onto the cleared grey, and culling is off so
// triangles of either winding are drawn.
const SRenderState kGridBlend[] = {
    {D3DRS_SRCBLEND, D3DBLEND_ONE},       {D3DRS_DESTBLEND, D3DBLEND_ONE}, {D3DRS_ALPHABLENDENABLE, TRUE},
    {D3DRS_ALPHATESTENABLE, FALSE},       {D3DRS_CULLMODE, D3DCULL_NONE},
};

// The preview is the texture as it is: opaque, blended over the frame by its own alpha.
constexpr DWORD kPreviewAlpha = 255;
constexpr D3DCOLOR kPreviewVertexColour = 0xFFFFFFFF;


// Sampler states take a DWORD, so the float LOD bias is passed as its bit pattern; memcpy copies
// the bytes without a type-punning cast.
DWORD FloatBits(float value)
{
    DWORD bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

void SetGridStates(CDeviceManager& manager, TuningControl& tuning)
{
    // Read on every pass, so a panel edit of the bias shows in the next frame.
    manager.SetSamplerState(0, D3DSAMP_MIPMAPLODBIAS, FloatBits(tuning.ReadValue("Caustic.MipMapLodBias")));
    manager.SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    for (const SStageState& s : kGridStages)
        manager.SetTextureStageState(s.stage, s.type, s.value);
    for (const SRenderState& s : kGridBlend)
        manager.SetRenderState(s.state, s.value);
}

// Onto the neutral grey, with the refraction and bottom height the next frame's shader takes.
void DrawGrid(CCaustic& caustic, CWaterSurface* water, CDeviceManager& manager, TuningControl& tuning)
{
    IDirect3DDevice9* const device = manager.GetDevice();
    // The target must be cleared first because the grid is blended additively onto whatever it
    // holds.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, CCaustic::kNeutralGrey, 1.0f, 0);
    caustic.SetRefraction(tuning.ReadValue("Caustic.Refraction"));
    caustic.SetBottomHeight(tuning.ReadValue("Caustic.BottomHeight"));
    SetGridStates(manager, tuning);
    // No pixel shader, so the fixed-function stages set above decide each pixel's colour.
    device->SetPixelShader(nullptr);
    if (water)
        water->DrawGeometry();
    // Reached only after BeginRender succeeded, so every EndRender pairs with a successful
    // BeginRender, also when there is no water and the target stays plain grey.
    caustic.EndRender();
}
}  // namespace

D3DXVECTOR3 CausticLightDirection()
{
    // (0.25, -0.25, -1) has length about 1.0607, so it normalises to about (0.2357, -0.2357,
    // -0.9428).
    D3DXVECTOR3 direction(0.25f, -0.25f, -1.0f);
    D3DXVec3Normalize(&direction, &direction);
    return direction;
}

void SetUpCaustic(CCaustic& caustic, TuningControl& tuning)
{
    // The size casts truncate, so a width of 300.9 makes a 300-wide target.
    caustic.Init(tuning.ReadValue("Caustic.BrightStart"), static_cast<uint32_t>(tuning.ReadValue("Caustic.TextureWidth")),
                 static_cast<uint32_t>(tuning.ReadValue("Caustic.TextureHeight")), tuning.ReadValue("Caustic.BrightStep"));
    ApplyCausticProjection(caustic, tuning);
    ApplyCausticNormalScale(caustic, tuning);
}

void ApplyCausticBrightness(CCaustic& caustic, TuningControl& tuning)
{
    if (!caustic.IsInitialised())
        return;
    if (FAILED(caustic.CreateBrightnessTexture(tuning.ReadValue("Caustic.BrightStart"), tuning.ReadValue("Caustic.BrightStep"))))
        LogPrint(GlobalLog, "FAILED to create caustic texture\n");
}

void ApplyCausticProjection(CCaustic& caustic, TuningControl& tuning)
{
    caustic.SetProjectionSize(tuning.ReadValue("Caustic.ProjectionWidth"), tuning.ReadValue("Caustic.ProjectionHeight"));
}

void ApplyCausticNormalScale(CCaustic& caustic, TuningControl& tuning)
{
    caustic.SetNormalScale(tuning.ReadValue("Caustic.NormalScale"));
}

D3DXVECTOR3 CausticCentre(const CWaterSurface* water)
{
    if (!water)
        return D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    // Midpoint by averaging: corners (0,0,0) and (10,20,0) give (5,10,0).
    const auto [first, last] = water->GetVisibleCorners(true);
    return (first + last) * 0.5f;
}

RECT CausticPreviewRect(TuningControl& tuning)
{
    const float x = tuning.ReadValue("Caustic.Preview.X");
    const float y = tuning.ReadValue("Caustic.Preview.Y");
    // For x 20.7 and width 255.6, left is 20 and right is LONG(276.3) = 276.
    return {LONG(x), LONG(y), LONG(x + tuning.ReadValue("Caustic.Preview.Width")),
            LONG(y + tuning.ReadValue("Caustic.Preview.Height"))};
}

void RenderCausticPass(CCaustic& caustic, CWaterSurface* water, CDeviceManager& manager, TuningControl& tuning)
{
    if (!caustic.IsInitialised())
        return;
    IDirect3DDevice9* const device = manager.GetDevice();
    // Pushed before any state change so the PopStates at the end undoes the grid's states on both
    // the drawn and the failed path.
    manager.PushStates();
    // The queries add a reference each, which the saved pointers give back.
    ComRef<IDirect3DVertexShader9> savedShader;
    ComRef<IDirect3DVertexDeclaration9> savedDeclaration;
    device->GetVertexShader(&savedShader);
    device->GetVertexDeclaration(&savedDeclaration);
    IDirect3DTexture9* const texture = caustic.GetTexture();
    const bool drawn = SUCCEEDED(caustic.BeginRender(CausticCentre(water), CausticLightDirection()));
    // If BeginRender fails nothing is drawn and EndRender is skipped, but the shader, declaration
    // and states are still restored below.
    if (drawn)
        DrawGrid(caustic, water, manager, tuning);
    device->SetVertexShader(savedShader.Get());
    device->SetVertexDeclaration(savedDeclaration.Get());
    // The preview needs a drawn texture and a nonzero "Caustic.Preview.Visible".
    if (drawn && tuning.ReadValue("Caustic.Preview.Visible") != 0.0f)
        DXUtil::DrawTexturedRectAlpha(device, CausticPreviewRect(tuning), texture, kPreviewAlpha, false, true,
                                      kPreviewVertexColour);
    manager.PopStates();
}

// The caustic exists in every scene, so that tuning may reach it; it works from quality 3 on.
void CPondwickApp::ReadCausticTuning()
{
    // Created in every scene but initialised only when m_bCaustic is set; otherwise IsCausticReady
    // is false and RenderCausticPass returns at once.
    m_pCaustic = std::make_unique<CCaustic>(*CDeviceManager::GetInstance());
    if (m_bCaustic)
        SetUpCaustic(*m_pCaustic, Tuning());
}

void CPondwickApp::RenderCaustic()
{
    if (m_pCaustic)
        RenderCausticPass(*m_pCaustic, m_pWater->GetSurface(), *CDeviceManager::GetInstance(), Tuning());
}

// The tuning panel's caustic edits, to the caustic the scene holds.
void CPondwickApp::ApplyCausticBrightness()
{
    if (m_pCaustic)
        ::ApplyCausticBrightness(*m_pCaustic, Tuning());
}

void CPondwickApp::ApplyCausticProjection()
{
    if (m_pCaustic)
        ::ApplyCausticProjection(*m_pCaustic, Tuning());
}

void CPondwickApp::ApplyCausticNormalScale()
{
    if (m_pCaustic)
        ::ApplyCausticNormalScale(*m_pCaustic, Tuning());
}

bool CPondwickApp::IsCausticReady() const
{
    return m_pCaustic && m_pCaustic->IsInitialised();
}

void CPondwickApp::ReleaseCaustic()
{
    // After the reset, every forwarding method above does nothing, because each one checks
    // m_pCaustic first.
    m_pCaustic.reset();
}
