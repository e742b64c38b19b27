// The shell's overlays over every frame, all queued into the one overlay text batch: the developer
// tuning panel, the frame rate and the fading captions; and the frame statistics of the run.
#include "Engine/Shell/ScreensaverApp.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Shell/CaptionList.h"

#include <cstdio>

namespace
{
const char kSavedValuesFile[] = "values.txt";
// The frame rate's place in 1024 x 768 units.
constexpr float kFrameRateLeft = 8.0f;
constexpr float kFrameRateTop = 8.0f;

uint32_t ColorByte(float value)
{
    return static_cast<uint32_t>(static_cast<int>(value) & 0xFF);
}
}  // namespace

void CScreensaverApp::QueueOverlays()
{
    if (!m_bOverlaySwitchesTaken)
        TakeOverlaySwitches();
    DrawTuningPanel();
    DrawFrameRate();
    DrawCaptions();
}

// Changing these keys later has no effect on the drawing: the developer sets them in the control file.
void CScreensaverApp::TakeOverlaySwitches()
{
    TuningControl& tuning = Tuning();
    m_bPanelDraw = *tuning.GetValuePointer("Tuning.EnableDraw") > 0.5f;
    m_bPanelControl = *tuning.GetValuePointer("EnableControl") > 0.5f;
    m_fShadowShiftX = *tuning.GetValuePointer("NamesTextShadowShiftX");
    m_fShadowShiftY = *tuning.GetValuePointer("NamesTextShadowShiftY");
    m_bOverlaySwitchesTaken = true;
}

TuningControl::COverlayStyle CScreensaverApp::ReadOverlayStyle()
{
    TuningControl& tuning = Tuning();
    TuningControl::COverlayStyle style = tuning.ReadPanelSettings("Tuning");
    // The shell switches the background at one half, as it does its other switches, and scales the
    // panel's text with the rest of its on-screen text.
    style.m_bBackground = *tuning.GetValuePointer("Tuning.EnableBackground") > 0.5f;
    style.m_fFontScale *= m_Overlay.m_fTextScale;
    return style;
}

void CScreensaverApp::DrawTuningPanel()
{
    if (!m_bPanelDraw || !m_bTuningPanelAllowed || !m_bPanelControl)
        return;
    CDeviceManager* manager = CDeviceManager::GetInstance();
    if (manager && manager->GetDevice())
        manager->GetDevice()->SetPixelShader(nullptr);
    Tuning().Draw(m_Overlay.m_OverlayText, ReadOverlayStyle());
}

void CScreensaverApp::DrawFrameRate()
{
    if (m_nShowFps == 0)
        return;
    if (!m_bFpsColorTaken)
    {
        m_FpsColor = D3DCOLOR_XRGB(ColorByte(*Tuning().GetValuePointer("LogoColorR")),
                                   ColorByte(*Tuning().GetValuePointer("LogoColorG")),
                                   ColorByte(*Tuning().GetValuePointer("LogoColorB")));
        m_bFpsColorTaken = true;
    }
    char text[32] = {};
    snprintf(text, sizeof(text), "FPS: %4.1f", Pacing().GetFrameRate());

    const float scaleX = Devices().GetScreenScaleX();
    const float scaleY = Devices().GetScreenScaleY();
    const float shadowPosition[2] = {kFrameRateLeft * scaleX, kFrameRateTop * scaleY};
    const float shadow[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    m_Overlay.m_OverlayText.AddText(text, shadowPosition, shadow, m_Overlay.m_fTextScale);
    const float position[2] = {kFrameRateLeft * scaleX - m_fShadowShiftX * scaleX,
                               kFrameRateTop * scaleY - m_fShadowShiftY * scaleY};
    const float colour[4] = {((m_FpsColor >> 16) & 0xFF) / 255.0f, ((m_FpsColor >> 8) & 0xFF) / 255.0f,
                             (m_FpsColor & 0xFF) / 255.0f, 1.0f};
    m_Overlay.m_OverlayText.AddText(text, position, colour, m_Overlay.m_fTextScale);
}

void CScreensaverApp::DrawCaptions()
{
    CaptionList* const captions = CaptionList::GetInstance();
    if (!captions)
        return;
    captions->SetShadowOffset(m_fShadowShiftX * Devices().GetScreenScaleX(), m_fShadowShiftY * Devices().GetScreenScaleY());
    captions->Draw(m_Overlay.m_OverlayText);
}

bool CScreensaverApp::OnTuningControlKey(HWND window, UINT message, WPARAM wParam, LPARAM)
{
    TuningControl& tuning = Tuning();
    if (!(*tuning.GetValuePointer("EnableControl") > 0.0f))
        return false;
    if (message != WM_KEYDOWN)
        return true;
    if (wParam == VK_ESCAPE)
    {
        if (tuning.GetRoot().IsModified())
            tuning.Save(kSavedValuesFile);
        RequestClose(window);
    }
    tuning.OnKeyDown(static_cast<int>(wParam));
    return true;
}
