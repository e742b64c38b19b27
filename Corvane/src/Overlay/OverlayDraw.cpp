/*
 * Sets texture stage 0 for overlay drawing. A textured draw multiplies the texture by the vertex
 * diffuse colour, in both colour and alpha. An untextured draw passes the diffuse colour straight
 * through. Stages 1 and 2 are disabled, so no earlier texture setup adds to the result.
 */
#include "Overlay/OverlayDraw.h"

#include "Engine/Graphics/DeviceManager.h"

void SetOverlayTextureStages(CDeviceManager& manager, bool textured)
{
    const DWORD op = textured ? D3DTOP_MODULATE : D3DTOP_SELECTARG1;
    const DWORD firstArg = textured ? D3DTA_TEXTURE : D3DTA_DIFFUSE;
    manager.SetTextureStageState(0, D3DTSS_COLOROP, op);
    manager.SetTextureStageState(0, D3DTSS_COLORARG1, firstArg);
    manager.SetTextureStageState(0, D3DTSS_ALPHAOP, op);
    manager.SetTextureStageState(0, D3DTSS_ALPHAARG1, firstArg);
    if (textured)
    {
        manager.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        manager.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    }
    for (DWORD stage = 1; stage <= 2; ++stage)
    {
        manager.SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
        manager.SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    }
}
