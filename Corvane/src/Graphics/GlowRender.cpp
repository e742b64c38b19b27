/*
 * Builds a glow from a source texture in four passes. The source is stretched into a square
 * working target; the selector subtracts a threshold from it into a second target; weighted copies
 * shifted across are added back into the working target; and copies shifted down are added into
 * the second target, which is returned. Each pass draws one screen quad through DrawTextureQuad,
 * which pushes the device manager's cached states, sets its own and pops them afterwards, so the
 * caller's states survive. CSavedTargets puts back the caller's target, depth surface and viewport
 * on every exit. A failed render-target step is logged and switches off the selector or the glow,
 * and once switched off they return false or null without touching the device.
 */
#include "Engine/Graphics/GlowRender.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Utils/ComRef.h"
#include "Engine/Utils/Log.h"

#include <d3dx9.h>
#include <dxerr9.h>

#include <algorithm>
#include <utility>

namespace
{
// Pretransformed x, y, z, rhw plus one u,v pair make six floats, which is the 24-byte stride and
// the row length of the vertex array below.
constexpr DWORD kQuadFvf = D3DFVF_XYZRHW | D3DFVF_TEX1;
constexpr UINT kQuadStride = 24;
constexpr D3DCOLOR kTransparentBlack = 0x00000000;
constexpr const char* kSelectorName = "CBrillianceSelector::Render";
constexpr const char* kGlowName = "CGlowRender::Render";

void LogTargetFailure(const char* where, HRESULT result)
{
    LogPrint(GlobalLog, "Failed to set render target in %s: %s\n", where, DXGetErrorString9A(result));
}

// A weight or threshold as the byte of every channel of the texture factor (no number gives 0).
D3DCOLOR FactorColour(float value)
{
    // The D3DXCOLOR conversion rounds and saturates each channel: for example, 0.5 gives 128, 0.25
    // gives 64, and 1.5 gives 255.
    const float channel = value > 0.0f ? value : 0.0f;
    return D3DXCOLOR(channel, channel, channel, channel);
}

// The caller's render target 0, depth surface and viewport, put back by Restore (or, after an
// early return, when the object goes).
class CSavedTargets
{
public:
    explicit CSavedTargets(IDirect3DDevice9* device) : m_pDevice(device)
    {
        // If either the target or the viewport cannot be read, m_Saved stays false and Restore
        // will not touch the device.
        m_Saved = SUCCEEDED(device->GetRenderTarget(0, &m_RenderTarget)) && SUCCEEDED(device->GetViewport(&m_Viewport));
        // No depth surface (D3DERR_NOTFOUND) is restored as none.
        device->GetDepthStencilSurface(&m_DepthSurface);
    }
    ~CSavedTargets() { Restore(); }
    CSavedTargets(const CSavedTargets&) = delete;
    CSavedTargets& operator=(const CSavedTargets&) = delete;

    // Runs once. m_Saved is cleared before the calls, so the destructor does nothing after an
    // explicit Restore and a failed restore is not retried. The steps stop at the first failure,
    // and that failure is returned.
    HRESULT Restore()
    {
        if (!m_Saved)
            return S_OK;
        m_Saved = false;
        HRESULT hr = m_pDevice->SetRenderTarget(0, m_RenderTarget.Get());
        if (SUCCEEDED(hr))
            hr = m_pDevice->SetDepthStencilSurface(m_DepthSurface.Get());
        if (SUCCEEDED(hr))
            hr = m_pDevice->SetViewport(&m_Viewport);
        return hr;
    }

private:
    IDirect3DDevice9* m_pDevice;
    ComRef<IDirect3DSurface9> m_RenderTarget;
    ComRef<IDirect3DSurface9> m_DepthSurface;
    D3DVIEWPORT9 m_Viewport = {};
    bool m_Saved = false;
};

// Makes level 0 of the texture render target 0, without a depth surface, and clears it to
// transparent black; the viewport follows the target.
HRESULT BeginTarget(IDirect3DDevice9* device, IDirect3DTexture9* texture)
{
    ComRef<IDirect3DSurface9> surface;
    // A null texture fails with E_FAIL before any device call is made.
    HRESULT hr = texture ? texture->GetSurfaceLevel(0, &surface) : E_FAIL;
    if (SUCCEEDED(hr))
        hr = device->SetRenderTarget(0, surface.Get());
    if (SUCCEEDED(hr))
        hr = device->SetDepthStencilSurface(nullptr);
    if (SUCCEEDED(hr))
        hr = device->Clear(0, nullptr, D3DCLEAR_TARGET, kTransparentBlack, 1.0f, 0);
    return hr;
}

// One draw of a texture over the whole current target, texel centres on pixel centres, shifted
// by (du, dv) in texture units. Past its edges the texture repeats its border texels (clamp) or
// reads as transparent black (border), as shifted copies need.
struct QuadDraw
{
    // Only CGlowRender::AddShiftedCopies uses border, so that texels shifted in from outside the
    // picture add nothing.
    D3DTEXTUREADDRESS address = D3DTADDRESS_CLAMP;
    D3DTEXTUREOP colourOperation = D3DTOP_SELECTARG1;
    D3DTEXTUREOP alphaOperation = D3DTOP_SELECTARG1;
    // This is ARG2 (D3DTA_TFACTOR) of both stage-0 operations; the default SELECTARG1 ignores it.
    D3DCOLOR factor = 0xFFFFFFFF;
    // Turns on blending with ONE/ONE, so each draw adds to the target, and the channels saturate
    // at 255.
    bool additive = false;
    // In texture units: a positive du samples further right, which moves the picture left.
    // CGlowRender::AddShiftedCopies passes step × distance / kSize, so each step shifts by a whole
    // number of texels.
    float du = 0.0f;
    float dv = 0.0f;
};

// The states every quad draw sets whatever it draws: no depth, fog, alpha or stencil test, no
// culling, one texture stage.
constexpr std::pair<D3DRENDERSTATETYPE, DWORD> kQuadRenderStates[] = {
    {D3DRS_ZENABLE, FALSE},         {D3DRS_ZWRITEENABLE, FALSE},    {D3DRS_FOGENABLE, FALSE},
    {D3DRS_ALPHATESTENABLE, FALSE}, {D3DRS_STENCILENABLE, FALSE},   {D3DRS_CULLMODE, D3DCULL_NONE},
    {D3DRS_SRCBLEND, D3DBLEND_ONE}, {D3DRS_DESTBLEND, D3DBLEND_ONE},
};
// With texture coordinate transforms off, stage 0 reads the quad's own coordinates and not any
// generated or transformed ones left over from other drawing.
constexpr std::pair<D3DTEXTURESTAGESTATETYPE, DWORD> kQuadStageStates[] = {
    {D3DTSS_COLORARG1, D3DTA_TEXTURE},   {D3DTSS_COLORARG2, D3DTA_TFACTOR},
    {D3DTSS_ALPHAARG1, D3DTA_TEXTURE},   {D3DTSS_ALPHAARG2, D3DTA_TFACTOR},
    {D3DTSS_TEXCOORDINDEX, 0},           {D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE},
};
// Linear filtering with no mip levels. The border colour applies only to draws with border
// addressing.
constexpr std::pair<D3DSAMPLERSTATETYPE, DWORD> kQuadSamplerStates[] = {
    {D3DSAMP_BORDERCOLOR, kTransparentBlack},
    {D3DSAMP_MINFILTER, D3DTEXF_LINEAR},
    {D3DSAMP_MAGFILTER, D3DTEXF_LINEAR},
    {D3DSAMP_MIPFILTER, D3DTEXF_NONE},
};

HRESULT DrawTextureQuad(IDirect3DDevice9* device, IDirect3DTexture9* texture, const QuadDraw& draw)
{
    D3DVIEWPORT9 viewport = {};
    // The quad is sized from the current viewport, which BeginTarget has made the whole target.
    device->GetViewport(&viewport);
    CDeviceManager& manager = *CDeviceManager::GetInstance();
    manager.PushStates();
    for (const auto& [state, value] : kQuadRenderStates)
        manager.SetRenderState(state, value);
    for (const auto& [state, value] : kQuadStageStates)
        manager.SetTextureStageState(0, state, value);
    for (const auto& [state, value] : kQuadSamplerStates)
        manager.SetSamplerState(0, state, value);
    manager.SetRenderState(D3DRS_ALPHABLENDENABLE, draw.additive ? TRUE : FALSE);
    manager.SetRenderState(D3DRS_TEXTUREFACTOR, draw.factor);
    manager.SetTextureStageState(0, D3DTSS_COLOROP, draw.colourOperation);
    manager.SetTextureStageState(0, D3DTSS_ALPHAOP, draw.alphaOperation);
    // Disabling stage 1 ends the texture cascade after stage 0.
    manager.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    manager.SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    manager.SetSamplerState(0, D3DSAMP_ADDRESSU, draw.address);
    manager.SetSamplerState(0, D3DSAMP_ADDRESSV, draw.address);
    // Null shaders select the fixed-function pipeline that the states above configure.
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->SetTexture(0, texture);

    // Corners top-left, top-right, bottom-right, top-left, bottom-right, bottom-left; the half
    // pixel puts texel centres on pixel centres.
    constexpr int kCorners[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
    // For a target 256 wide, x runs from -0.5 to 255.5 while u runs from 0 to 1, so texel i's
    // centre falls on pixel i's centre.
    const float right = float(viewport.Width) - 0.5f;
    const float bottom = float(viewport.Height) - 0.5f;
    float vertices[6][6];
    for (int i = 0; i < 6; ++i)
    {
        const int* corner = kCorners[i];
        vertices[i][0] = corner[0] ? right : -0.5f;
        vertices[i][1] = corner[1] ? bottom : -0.5f;
        vertices[i][2] = 0.0f;
        vertices[i][3] = 1.0f;
        vertices[i][4] = float(corner[0]) + draw.du;
        vertices[i][5] = float(corner[1]) + draw.dv;
    }
    device->SetFVF(kQuadFvf);
    const HRESULT hr = device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, vertices, kQuadStride);
    // The texture is unbound before the states are popped, so the quad's texture does not stay
    // bound to stage 0.
    device->SetTexture(0, nullptr);
    manager.PopStates();
    return hr;
}
} // namespace

bool CBrillianceSelector::Render(IDirect3DTexture9* source, IDirect3DTexture9* destination)
{
    IDirect3DDevice9* device = CDeviceManager::GetInstance()->GetDevice();
    if (!m_bEnabled || !device)
        return false;
    // Captures the current target, which inside CGlowRender::Render is the glow's working target,
    // so the selector returns to it.
    CSavedTargets saved(device);
    HRESULT hr = BeginTarget(device, destination);
    if (SUCCEEDED(hr))
    {
        QuadDraw draw;
        // SUBTRACT gives the texel minus the factor, held at 0, while alpha keeps the texel's own.
        // For example, a threshold of 0.5 gives a factor of 128: grey 200 becomes 72 and grey 100
        // becomes 0.
        draw.colourOperation = D3DTOP_SUBTRACT;
        draw.factor = FactorColour(m_fThreshold);
        DrawTextureQuad(device, source, draw);
        // Restoring inside the success branch means a failed restore also disables the selector.
        // When BeginTarget fails, the destructor restores instead.
        hr = saved.Restore();
    }
    if (FAILED(hr))
    {
        LogTargetFailure(kSelectorName, hr);
        // The selector stays disabled, so every later Render returns false at once.
        m_bEnabled = false;
        return false;
    }
    return true;
}

CGlowRender::CGlowRender()
{
    for (CountedRef<CManagedTexture>& target : m_Targets)
        target = MakeCounted<CManagedTexture>(kSize, kSize, D3DFMT_A8R8G8B8, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
}

void CGlowRender::SetSteps(float startWeight, float endWeight, int32_t count, float distance)
{
    m_fStartWeight = startWeight;
    m_fEndWeight = endWeight;
    // Counts of 0 or below become 1, which keeps the divisor count - 1 in AddShiftedCopies out of
    // use when there is a single step.
    m_iStepCount = std::max(count, int32_t(1));
    m_fStepDistance = distance;
}

IDirect3DTexture9* CGlowRender::Fail(HRESULT result)
{
    LogTargetFailure(kGlowName, result);
    m_bOk = false;
    return nullptr;
}

IDirect3DTexture9* CGlowRender::Render(IDirect3DTexture9* source)
{
    IDirect3DDevice9* device = CDeviceManager::GetInstance()->GetDevice();
    if (!m_bOk || !source || !device)
        return nullptr;
    // Either texture is null when its target could not be made.
    IDirect3DTexture9* working = m_Targets[0]->GetTexture();
    IDirect3DTexture9* selected = m_Targets[1]->GetTexture();
    if (!working || !selected)
    {
        // Reports the failing target's own creation result, or E_FAIL when it recorded no failure.
        const HRESULT created = working ? m_Targets[1]->GetLastResult() : m_Targets[0]->GetLastResult();
        return Fail(FAILED(created) ? created : E_FAIL);
    }

    CSavedTargets saved(device);
    HRESULT hr = BeginTarget(device, working);
    if (FAILED(hr))
        return Fail(hr);
    // The default quad draw, with clamp, no blending and a straight copy, stretches a source of
    // any size over the whole working target.
    DrawTextureQuad(device, source, QuadDraw());
    // The selector has already logged its own failure, so this path disables the glow without a
    // second log line.
    if (!m_Selector.Render(working, selected))
    {
        m_bOk = false;
        return nullptr;
    }
    // Across, from the selection into the working target; then down, back into the selection.
    hr = AddShiftedCopies(device, selected, working, false);
    if (SUCCEEDED(hr))
        hr = AddShiftedCopies(device, working, selected, true);
    if (SUCCEEDED(hr))
        hr = saved.Restore();
    if (FAILED(hr))
        return Fail(hr);
    // This is the second target, owned by the glow; the next Render draws over it.
    return selected;
}

HRESULT CGlowRender::AddShiftedCopies(IDirect3DDevice9* device, IDirect3DTexture9* source,
                                      IDirect3DTexture9* destination, bool vertical) const
{
    // BeginTarget clears the destination, so only the copies drawn here remain in it.
    const HRESULT hr = BeginTarget(device, destination);
    if (FAILED(hr))
        return hr;
    QuadDraw draw;
    draw.address = D3DTADDRESS_BORDER;
    draw.colourOperation = D3DTOP_MODULATE;
    draw.alphaOperation = D3DTOP_MODULATE;
    draw.additive = true;
    for (int32_t step = 0; step < m_iStepCount; ++step)
    {
        // Weights fall linearly from start to end. For example, start 1, end 0.25 and three steps
        // give fractions 0, 0.5 and 1, so weights 1, 0.625 and 0.25, which become bytes 255, 159
        // and 64.
        const float fraction = m_iStepCount > 1 ? float(step) / float(m_iStepCount - 1) : 0.0f;
        draw.factor = FactorColour(m_fStartWeight + (m_fEndWeight - m_fStartWeight) * fraction);
        const float shift = float(step) * m_fStepDistance / float(kSize);
        for (const float side : {1.0f, -1.0f})
        {
            (vertical ? draw.dv : draw.du) = side * shift;
            DrawTextureQuad(device, source, draw);
            // Step 0 has no shift, so it is drawn once and not on both sides.
            if (step == 0)
                break;
        }
    }
    return S_OK;
}
