/*
 * Draws a texture over a screen rectangle as two pre-transformed triangles through the
 * fixed-function pipeline. Render, texture-stage and sampler states are changed through the
 * CDeviceManager between PushStates and PopStates, so the states in force before the draw are back
 * afterwards; the texture, vertex format and shaders are set on the device directly. The blend
 * pair chooses the stage setup: D3DBLEND_DESTCOLOR with D3DBLEND_SRCCOLOR multiplies, and any
 * other pair draws the texture as it is. DrawTexturedRectAlpha only picks a source-alpha blend and
 * forwards to DrawTexturedRect.
 */
#include "Engine/Graphics/DXUtil.h"

#include "Engine/Graphics/DeviceManager.h"

namespace
{
// Field order matches the FVF below: position with rhw, diffuse colour, then one pair of texture
// coordinates, 16 + 4 + 8 bytes.
struct SScreenVertex
{
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};
static_assert(sizeof(SScreenVertex) == 28, "the screen vertex format is 28 bytes");
constexpr DWORD kScreenVertexFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

void SetCommonStates(CDeviceManager& manager, D3DBLEND sourceBlend, D3DBLEND destinationBlend, bool blending)
{
    // Clamped addressing keeps edge texels from being filtered together with the opposite edge at
    // u or v of 0 and 1.
    manager.SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    manager.SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    // Depth testing and depth writes are off, so the rectangle draws over anything and leaves the
    // depth buffer alone.
    manager.SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    manager.SetRenderState(D3DRS_ZENABLE, FALSE);
    manager.SetRenderState(D3DRS_DEPTHBIAS, 0);
    manager.SetRenderState(D3DRS_FOGENABLE, FALSE);
    manager.SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    manager.SetRenderState(D3DRS_ALPHABLENDENABLE, blending ? TRUE : FALSE);
    // The blend factors are set even when blending is off; they take effect only when it is on.
    manager.SetRenderState(D3DRS_SRCBLEND, sourceBlend);
    manager.SetRenderState(D3DRS_DESTBLEND, destinationBlend);
    manager.SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
}

// The blend doubles destination × source, so a grey of 0x7F leaves the target (almost) as it is:
// lowering alpha fades the texture's colour toward that grey.
void SetMultiplyStages(CDeviceManager& manager, DWORD alpha)
{
    manager.SetRenderState(D3DRS_TEXTUREFACTOR, (alpha << 24) | 0x7F7F7F);
    manager.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    manager.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    manager.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    manager.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    manager.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
    manager.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    manager.SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    // BLENDCURRENTALPHA gives texture colour × alpha + grey × (1 − alpha); at alpha 0 the colour
    // is the 0x7F grey, and 2 × destination × 0x7F / 255 is close to the destination.
    manager.SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
    manager.SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    manager.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_BLENDCURRENTALPHA);
    // Disabling stage 2 ends the cascade after stage 1.
    manager.SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_DISABLE);
    manager.SetTextureStageState(2, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}

void SetPlainStages(CDeviceManager& manager, DWORD alpha)
{
    // The factor carries only alpha; colour comes straight from the texture, and alpha is texture
    // alpha × factor alpha, so an opaque texel with alpha 128 gives about 0.5.
    manager.SetRenderState(D3DRS_TEXTUREFACTOR, alpha << 24);
    manager.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    manager.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    manager.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    manager.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
    manager.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    manager.SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    // Disabling stage 1 makes stage 0's result final.
    manager.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    manager.SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}
}

namespace DXUtil
{
void DrawTexturedRect(IDirect3DDevice9* pDevice, const RECT& rect, IDirect3DBaseTexture9* pTexture, DWORD alpha,
                      D3DBLEND sourceBlend, D3DBLEND destinationBlend, bool blending, D3DCOLOR vertexColor)
{
    CDeviceManager* const pManager = CDeviceManager::GetInstance();
    // Without a device or a manager instance, nothing is drawn and no state is touched.
    if (!pDevice || !pManager)
        return;

    // Pre-transformed vertices address pixel centres half a pixel in.
    const float left = static_cast<float>(rect.left) - 0.5f;
    const float top = static_cast<float>(rect.top) - 0.5f;
    const float right = static_cast<float>(rect.right) - 0.5f;
    const float bottom = static_cast<float>(rect.bottom) - 0.5f;
    // u and v run from 0 to 1 across the rectangle, and the two triangles share the diagonal from
    // top-left to bottom-right.
    const SScreenVertex topLeft = {left, top, 0.0f, 1.0f, vertexColor, 0.0f, 0.0f};
    const SScreenVertex topRight = {right, top, 0.0f, 1.0f, vertexColor, 1.0f, 0.0f};
    const SScreenVertex bottomRight = {right, bottom, 0.0f, 1.0f, vertexColor, 1.0f, 1.0f};
    const SScreenVertex bottomLeft = {left, bottom, 0.0f, 1.0f, vertexColor, 0.0f, 1.0f};
    const SScreenVertex vertices[6] = {topLeft, topRight, bottomRight, topLeft, bottomRight, bottomLeft};

    // Pushed before the first change, so PopStates below brings back every cached state changed
    // here.
    pManager->PushStates();
    SetCommonStates(*pManager, sourceBlend, destinationBlend, blending);
    // A larger alpha would spill into the colour bits of the texture factor.
    const DWORD factorAlpha = alpha > 0xFF ? 0xFF : alpha;
    // Only this exact pair selects the multiply stages; the blend itself is whatever the caller
    // passed.
    if (sourceBlend == D3DBLEND_DESTCOLOR && destinationBlend == D3DBLEND_SRCCOLOR)
        SetMultiplyStages(*pManager, factorAlpha);
    else
        SetPlainStages(*pManager, factorAlpha);

    pDevice->SetTexture(0, pTexture);
    pDevice->SetFVF(kScreenVertexFVF);
    pDevice->SetVertexShader(nullptr);
    pDevice->SetPixelShader(nullptr);
    // Two triangles from the six vertices, read from user memory with a 28-byte stride.
    pDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, vertices, sizeof(SScreenVertex));
    pManager->PopStates();
}

void DrawTexturedRectAlpha(IDirect3DDevice9* pDevice, const RECT& rect, IDirect3DBaseTexture9* pTexture, DWORD alpha,
                           bool additive, bool blending, D3DCOLOR vertexColor)
{
    // The source factor is always source alpha; the destination is either added whole (ONE) or
    // weighted by 1 − alpha.
    DrawTexturedRect(pDevice, rect, pTexture, alpha, D3DBLEND_SRCALPHA, additive ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA,
                     blending, vertexColor);
}
}
