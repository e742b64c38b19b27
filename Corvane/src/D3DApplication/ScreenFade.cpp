/*
 * Fades the picture in from a colour. While the fade level is below the visible threshold, Draw
 * covers the screen with either the splash texture or a flat rectangle, whose alpha is 1 minus the
 * level. Once the level reaches the threshold, the splash is freed. The rectangle uses
 * pretransformed vertices with blending, inside a CDeviceManager state push and pop.
 */
#include "Engine/D3DApplication/ScreenFade.h"

#include "Engine/Graphics/DXUtil.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/RenderToTexture.h"
#include "Engine/Utils/Log.h"

namespace
{
// Below 254/255 the fade shows; above it the picture is as good as fully visible.
constexpr float kFadeVisibleLevel = 0.99607843f;

struct FadeVertex
{
    float x, y, z, rhw;
    DWORD color;
};

// Clamps, then rounds to the nearest byte: 0.5 * 255 + 0.5 = 128.
DWORD ColorByte(float value)
{
    if (value >= 1)
        return 255;
    if (value <= 0)
        return 0;
    return static_cast<DWORD>(static_cast<int>(value * 255 + 0.5f));
}
}  // namespace

DWORD FadeVertexColor(const FadeColor& color)
{
    // Packs the channels as ARGB, one byte each, alpha highest.
    return ColorByte(color.a) << 24 | ColorByte(color.r) << 16 | ColorByte(color.g) << 8 | ColorByte(color.b);
}

void DrawFadeRect(IDirect3DDevice9* device, const FadeColor& color, float width, float height)
{
    CDeviceManager* manager = CDeviceManager::GetInstance();
    // Render and texture-stage states set through the manager are restored by PopStates at the
    // end.
    manager->PushStates();
    manager->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    manager->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    manager->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    manager->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);

    const DWORD vertexColor = FadeVertexColor(color);
    const FadeVertex vertices[4] = {
        {-1, -1, 0, 1, vertexColor},
        {width, -1, 0, 1, vertexColor},
        {width, height, 0, 1, vertexColor},
        {-1, height, 0, 1, vertexColor},
    };
    // Two triangles, 0-1-2 and 0-2-3, make the rectangle.
    const WORD indices[6] = {0, 1, 2, 0, 2, 3};

    const D3DVIEWPORT9 viewport = {0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0.0f, 1.0f};
    device->SetViewport(&viewport);
    manager->SetRenderState(D3DRS_ZENABLE, FALSE);
    manager->SetRenderState(D3DRS_FOGENABLE, FALSE);
    manager->SetRenderState(D3DRS_COLORVERTEX, TRUE);

    device->BeginScene();
    device->SetTexture(0, nullptr);
    manager->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    manager->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    manager->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    manager->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    // Disabling stages 1 and 2 means only stage 0's diffuse colour and alpha reach the output.
    for (DWORD stage = 1; stage <= 2; ++stage)
    {
        manager->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
        manager->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    }
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, indices, D3DFMT_INDEX16, vertices,
                                   sizeof(FadeVertex));
    device->EndScene();
    manager->PopStates();
}

CScreenFade::CScreenFade() = default;
CScreenFade::~CScreenFade() = default;

void CScreenFade::SetSplash(std::unique_ptr<CRenderToTexture> splash)
{
    m_pSplash = std::move(splash);
}

void CScreenFade::Draw(IDirect3DDevice9* device, float width, float height)
{
    if (m_fFadeLevel >= kFadeVisibleLevel)
    {
        ReleaseSplash();
        return;
    }
    // For example, a level of 0.25 gives alpha 0.75.
    m_FadeColor.a = 1 - m_fFadeLevel;
    // The flat rectangle is drawn only when there is no initialised splash.
    if (!DrawSplash(device))
        DrawFadeRect(device, m_FadeColor, width, height);
}

bool CScreenFade::DrawSplash(IDirect3DDevice9* device)
{
    if (!m_pSplash || !m_pSplash->IsInitialised())
        return false;
    D3DVIEWPORT9 viewport = {};
    device->GetViewport(&viewport);
    // The width and height come from the current viewport.
    const RECT rect = {0, 0, LONG(viewport.Width - viewport.X), LONG(viewport.Height - viewport.Y)};
    device->BeginScene();
    // Created here when a device loss took the splash's texture away.
    IDirect3DTexture9* texture = m_pSplash->GetTexture();
    // The alpha byte is truncated: 0.75 * 255 = 191.25 becomes 191.
    DXUtil::DrawTexturedRectAlpha(device, rect, texture, DWORD(m_FadeColor.a * 255.0f), false, true, 0xFFFFFFFF);
    device->EndScene();
    return true;
}

void CScreenFade::ReleaseSplash()
{
    // Called on every Draw after the fade has finished. The early return means the splash is
    // logged and deleted only once.
    if (!m_pSplash)
        return;
    LogPrint(GlobalLog, "Deleting splash screen\n");
    m_pSplash.reset();
}
