// The debug overlay's drawing: world lines, screen lines and triangles, then the console and labels
// as text, all inside one state level of the device manager.
#include "Engine/Overlay/DebugInfo.h"

#include "Engine/Graphics/DXUtil.h"
#include "Engine/Graphics/DXUtilHelpers.h"
#include "Engine/Graphics/DeviceManager.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>

#include <cmath>

namespace
{
// The console background reaches this far around the console's lines.
constexpr int32_t kConsoleMargin = 5;
// The background extends only 3 pixels below the last line's cursor, against 5 pixels on the other
// sides.
constexpr int32_t kConsoleBottomMargin = 3;

// The colour comes from the vertices, unlit and unfogged; no texture, no pixel shader.
void SetVertexColourStates(CDeviceManager& manager, IDirect3DDevice9& device)
{
    // Colour comes from vertex diffuse alone, taken as is through stage 0 with stage 1 disabled,
    // and there is no lighting or fog to change it.
    device.SetPixelShader(nullptr);
    manager.SetRenderState(D3DRS_FOGENABLE, FALSE);
    manager.SetRenderState(D3DRS_COLORVERTEX, TRUE);
    manager.SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    manager.SetRenderState(D3DRS_LIGHTING, FALSE);
    manager.SetRenderState(D3DRS_LASTPIXEL, TRUE);
    manager.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    manager.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    manager.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    manager.SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    device.SetTexture(0, nullptr);
}
}  // namespace

// Refreshes `m_pDevice` from the device manager and returns with no states set if there is none.
// Blending and alpha testing are turned off, so lines are drawn opaque.
void CDebugInfo::SetLineStates()
{
    m_pDevice = m_pDeviceManager->GetDevice();
    if (!m_pDevice)
        return;
    SetVertexColourStates(*m_pDeviceManager, *m_pDevice);
    m_pDeviceManager->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    m_pDeviceManager->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
}

// Dereferences `m_pDevice` without a check; `Render` calls it only after its own null check.
// Culling is off, so triangles of either winding show, and alpha comes from the vertex colour.
void CDebugInfo::SetTriangleStates()
{
    SetVertexColourStates(*m_pDeviceManager, *m_pDevice);
    // The blend factors stay as the device manager has them.
    m_pDeviceManager->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    m_pDeviceManager->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_pDeviceManager->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    m_pDeviceManager->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    m_pDevice->SetTexture(1, nullptr);
}

// The delta is subtracted before the test, so a line added with 0 seconds is never shown. With a
// delta of 0.6, a 1-second line shows with 0.4 left and then disappears on the next call. Lines
// that survive are printed through the console, which queues them into the frame text.
void CDebugInfo::DrawTimedLines()
{
    const float delta = float(m_Timer.GetFrameDelta());
    std::vector<TimedLine> kept;
    kept.reserve(m_TimedLines.size());
    for (TimedLine& line : m_TimedLines)
    {
        line.secondsLeft -= delta;
        if (line.secondsLeft > 0.0f)
        {
            PrintLine(line.text.c_str());
            kept.push_back(std::move(line));
        }
    }
    // Only the lines that still have time left are kept, and they stay in their original order.
    m_TimedLines.swap(kept);
}

void CDebugInfo::DrawLabels()
{
    m_LabelText.Clear();
    for (const Label& label : m_Labels)
    {
        const D3DXVECTOR3 screen = DXUtil::ProjectToScreen(label.position);
        // Points with a projected z of 0 or less, which includes points behind the camera, are
        // skipped.
        if (screen.z <= 0.0f)
            continue;
        std::vector<std::string> lines;
        boost::split(lines, label.text, boost::is_any_of("\n"));
        for (size_t k = 0; k < lines.size(); ++k)
        {
            // Positions are floored to whole pixels. Each line after a newline steps down by the
            // console's line height, not the font's.
            const float position[2] = {std::floor(screen.x), std::floor(screen.y) + float(k) * float(m_iLineHeight)};
            m_LabelText.AddText(lines[k], position, label.color, label.scale);
        }
    }
    m_LabelText.Draw();
}

// Spans from the console corner, widened by the margin, down to the cursor, using the widest line
// printed so far.
void CDebugInfo::DrawConsoleBackground()
{
    // Nothing was printed to the console since the frame began.
    if (m_iCurrentLine == m_iConsoleY)
        return;
    const RECT area = {m_iConsoleX - kConsoleMargin, m_iConsoleY - kConsoleMargin,
                       m_iConsoleX + m_iConsoleWidth + kConsoleMargin, m_iCurrentLine + kConsoleBottomMargin};
    DXUtil::DrawTexturedRect(m_pDevice, area, nullptr, 0, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, false, 0);
}

// Does nothing without a device. The states are pushed and popped around everything, so the
// caller's device state comes back unchanged.
void CDebugInfo::Render()
{
    m_pDevice = m_pDeviceManager->GetDevice();
    if (!m_pDevice)
        return;
    m_pDeviceManager->PushStates();
    SetLineStates();
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    m_pDeviceManager->SetTransform(D3DTS_WORLD, &identity);
    // Depth testing is on, so world lines are hidden behind nearer geometry.
    m_pDeviceManager->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    m_WorldLines.Draw();
    m_ScreenLines.Draw();

    SetTriangleStates();
    m_Triangles.Draw();

    // Timed lines must go before the background because printing them moves the cursor that sizes
    // it. The background goes before `m_FrameText` so the text lands on top of it.
    DrawTimedLines();
    DrawLabels();
    DrawConsoleBackground();
    m_FrameText.Draw();
    m_pDeviceManager->PopStates();
}
