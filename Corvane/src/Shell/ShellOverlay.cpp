#include "Engine/Shell/ShellOverlay.h"

#include "Engine/Graphics/DeviceManager.h"

namespace
{
// Texts are laid out for 768 lines of this height.
constexpr float kLayoutLineHeight = 15.0f;
constexpr float kLayoutScreenHeight = 768.0f;

// Narrow screens get larger text: up to each width, its factor; wider screens 1.
const struct
{
    UINT maxWidth;
    float factor;
} kTextScaleByWidth[] = {
    {640, 1.5f},
    {800, 1.35f},
    {1024, 1.2f},
    {1280, 1.1f},
};

const char kSavedValuesFile[] = "values.txt";
}  // namespace

float OverlayTextScale(UINT backBufferWidth, UINT backBufferHeight, int fontLineHeight)
{
    if (fontLineHeight <= 0)
        return 1.0f;
    float factor = 1.0f;
    for (const auto& step : kTextScaleByWidth)
    {
        if (backBufferWidth <= step.maxWidth)
        {
            factor = step.factor;
            break;
        }
    }
    return backBufferHeight / kLayoutScreenHeight * kLayoutLineHeight / float(fontLineHeight) * factor;
}

CShellOverlay::CShellOverlay(std::function<void()> endRun) : m_EndRun(std::move(endRun))
{
}

void CShellOverlay::LoadTuning()
{
    // The loader logs where a bad line stopped it; the program runs on with what was read.
    m_TuningControl.LoadFromResource();
}

void CShellOverlay::ChooseOverlayFont(const std::string& language, UINT backBufferWidth, UINT backBufferHeight)
{
    if (language == "ru")
        m_Font.LoadFromResource("rusfont.fnt");
    else if (!m_Font.LoadFromFile("newfont.fnt"))
        m_Font.LoadFromResource("newfont.fnt");
    m_fTextScale = OverlayTextScale(backBufferWidth, backBufferHeight, m_Font.GetLineHeight());
    m_OverlayText.SetFont(&m_Font);
}

TuningControl::COverlayStyle CShellOverlay::ReadOverlayStyle()
{
    TuningControl::COverlayStyle style = m_TuningControl.ReadPanelSettings("Tuning");
    // The shell switches the background at one half, as it does its other switches, and scales the
    // panel's text with the rest of its on-screen text.
    style.m_bBackground = *m_TuningControl.GetValuePointer("Tuning.EnableBackground") > 0.5f;
    style.m_fFontScale *= m_fTextScale;
    return style;
}

void CShellOverlay::TakePanelSwitches()
{
    m_bPanelDraw = *m_TuningControl.GetValuePointer("Tuning.EnableDraw") > 0.5f;
    m_bPanelControl = *m_TuningControl.GetValuePointer("EnableControl") > 0.5f;
    m_bSwitchesTaken = true;
}

void CShellOverlay::DrawTuningPanel()
{
    if (!m_bSwitchesTaken)
        TakePanelSwitches();
    if (!m_bPanelDraw || !m_bTuningPanelAllowed || !m_bPanelControl)
        return;

    CDeviceManager* manager = CDeviceManager::GetInstance();
    if (manager && manager->GetDevice())
        manager->GetDevice()->SetPixelShader(nullptr);
    m_TuningControl.Draw(m_OverlayText, ReadOverlayStyle());
}

void CShellOverlay::DrawBatch()
{
    m_OverlayText.Draw();
    m_OverlayText.Clear();
}

bool CShellOverlay::OnTuningControlKey(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!(*m_TuningControl.GetValuePointer("EnableControl") > 0.0f))
        return false;
    if (message != WM_KEYDOWN)
        return true;
    if (wParam == VK_ESCAPE)
    {
        if (m_TuningControl.GetRoot().IsModified())
            m_TuningControl.Save(kSavedValuesFile);
        if (m_EndRun)
            m_EndRun();
        PostMessageA(window, WM_CLOSE, 0, 0);
    }
    m_TuningControl.OnKeyDown(int(wParam));
    return true;
}
