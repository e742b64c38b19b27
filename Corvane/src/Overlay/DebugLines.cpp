/*
 * Gathers line segments as point pairs and draws them in one flat colour as a line list. Draw
 * pushes the device manager's states, sets its own, issues the draws and pops the states, so the
 * caller's states return afterwards.
 */
#include "Engine/Overlay/DebugLines.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Overlay/OverlayDraw.h"

#include <algorithm>

namespace
{
// So that no single call exceeds the device's primitive limits.
constexpr size_t kPointsPerDraw = 32000;
}  // namespace

void CDebugLines::AddLine(const float* start, const float* end)
{
    m_Points.push_back({start[0], start[1], start[2]});
    m_Points.push_back({end[0], end[1], end[2]});
}

void CDebugLines::Draw(const float* color) const
{
    CDeviceManager& manager = *CDeviceManager::GetInstance();
    IDirect3DDevice9* const device = manager.GetDevice();
    if (!device)
        return;
    manager.PushStates();
    for (DWORD stage = 0; stage < 3; ++stage)
        device->SetTexture(stage, nullptr);
    manager.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    manager.SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    manager.SetRenderState(D3DRS_LIGHTING, FALSE);
    manager.SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    manager.SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    // Colour comes only from the texture factor: stage 0 selects it for colour and alpha, stages 1
    // and 2 are off, and textures are unbound.
    manager.SetRenderState(D3DRS_TEXTUREFACTOR, ColorToD3D(color));
    manager.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    manager.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
    manager.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    manager.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    for (DWORD stage = 1; stage <= 2; ++stage)
    {
        manager.SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
        manager.SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    }
    D3DMATRIX identity = {};
    identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
    // The identity goes to the device rather than the manager, so the manager's cached world
    // transform keeps the caller's matrix.
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetFVF(D3DFVF_XYZ);
    device->SetPixelShader(nullptr);
    for (size_t start = 0; start < m_Points.size(); start += kPointsPerDraw)
    {
        // kPointsPerDraw is even, so no line is split between two draws, and count / 2 drops an
        // odd last point: 64001 points draw 16000, then 16000, then 0 lines.
        const size_t count = std::min(m_Points.size() - start, kPointsPerDraw);
        device->DrawPrimitiveUP(D3DPT_LINELIST, UINT(count / 2), &m_Points[start], sizeof(Point));
    }
    manager.PopStates();
}
