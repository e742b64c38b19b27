/*
 * Puts the device into fixed-function state for drawing flat in screen space: no shaders, one
 * texture on stage 0, alpha blending, and no depth, culling, fog or lighting. Stage, sampler and
 * render states go through CDeviceManager, while shaders and textures are set on the device
 * directly. The SScreenDrawStates value picks the colour source, the filter, the alpha test and
 * vertex colour.
 */
#include "Engine/Graphics/ScreenDrawStates.h"

#include "Engine/Graphics/DeviceManager.h"

namespace
{
void SetStageZero(CDeviceManager& manager, EScreenColour colour)
{
    // kTexture takes colour and alpha from the texture alone, kVertex from the vertex diffuse
    // alone, and kTextureTimesVertex multiplies the two.
    const bool modulate = colour == EScreenColour::kTextureTimesVertex;
    const DWORD op = modulate ? D3DTOP_MODULATE : D3DTOP_SELECTARG1;
    const DWORD firstArg = colour == EScreenColour::kVertex ? D3DTA_DIFFUSE : D3DTA_TEXTURE;
    manager.SetTextureStageState(0, D3DTSS_COLOROP, op);
    manager.SetTextureStageState(0, D3DTSS_COLORARG1, firstArg);
    manager.SetTextureStageState(0, D3DTSS_ALPHAOP, op);
    manager.SetTextureStageState(0, D3DTSS_ALPHAARG1, firstArg);
    // ARG2 is set only when modulating; SELECTARG1 ignores it, so otherwise it is left as it was.
    if (modulate)
    {
        manager.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        manager.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    }
    manager.SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    manager.SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    // Stages 1 and 2 are disabled, in step with textures 1 and 2 being cleared, so no earlier
    // multitexture setup changes the result of stage 0.
    for (DWORD stage = 1; stage <= 2; ++stage)
    {
        manager.SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
        manager.SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    }
}
}  // namespace

void ApplyScreenDrawStates(CDeviceManager& manager, IDirect3DDevice9* device, IDirect3DBaseTexture9* texture,
                           const SScreenDrawStates& states)
{
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->SetTexture(0, texture);
    device->SetTexture(1, nullptr);
    device->SetTexture(2, nullptr);

    SetStageZero(manager, states.eColour);
    // D3DTEXF_NONE means the filters already set are kept.
    if (states.eFilter != D3DTEXF_NONE)
    {
        manager.SetSamplerState(0, D3DSAMP_MAGFILTER, states.eFilter);
        manager.SetSamplerState(0, D3DSAMP_MINFILTER, states.eFilter);
        manager.SetSamplerState(0, D3DSAMP_MIPFILTER, states.eFilter);
    }
    manager.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    manager.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    manager.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    manager.SetRenderState(D3DRS_ALPHATESTENABLE, states.bAlphaTest);
    if (states.bAlphaTest)
    {
        manager.SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
        // GREATER with a reference of 0 drops only texels whose alpha is exactly 0.
        manager.SetRenderState(D3DRS_ALPHAREF, 0);
    }
    manager.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    manager.SetRenderState(D3DRS_ZENABLE, FALSE);
    manager.SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    manager.SetRenderState(D3DRS_FOGENABLE, FALSE);
    manager.SetRenderState(D3DRS_LIGHTING, FALSE);
    manager.SetRenderState(D3DRS_COLORVERTEX, states.bColourVertex);
    manager.SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
}
