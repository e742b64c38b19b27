// The shell's overlays over every frame, all queued into the one overlay text batch: the developer
// tuning panel, the frame rate and the fading captions with the F1 key help; and the frame
// statistics of the run.
#include "Engine/Shell/FrameOverlays.h"

#include "Engine/D3DApplication/DeviceSetup.h"
#include "Engine/D3DApplication/FramePacer.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Shell/CaptionList.h"
#include "Engine/Shell/ShellOverlay.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/Node.h"
#include "Engine/Utils/Registry.h"
#include "Engine/Utils/Timer.h"

#include <cstdio>

namespace
{
// The frame rate's place in 1024 x 768 units.
constexpr float kFrameRateLeft = 8.0f;
constexpr float kFrameRateTop = 8.0f;

// The help lines appear 0.1 s apart and each ends 0.15 s before the one above it.
constexpr float kHelpDuration = 7.0f;
constexpr float kHelpLineDelay = 0.1f;
constexpr float kHelpLineShortening = 0.25f;
// Where F1 puts the key list, in 1024 x 768 units.
constexpr float kHelpLeft = 37.0f;
constexpr float kHelpTop = 100.0f;
constexpr float kHelpLineHeight = 15.0f;
// The help text starts this far right of the label.
constexpr float kHelpColumnGap = 20.0f;

uint32_t ColorByte(float value)
{
    return static_cast<uint32_t>(static_cast<int>(value) & 0xFF);
}

// The same byte as a fraction of 255, for the float colours the text batch takes: 51.0 gives 0.2.
float ColorFraction(float value)
{
    return static_cast<float>(ColorByte(value)) / 255.0f;
}

// The key list's columns and rows in pixels.
struct HelpLayout
{
    int labelX;
    int helpX;
    int firstRow;
    int rowStep;
};

// Turns 1024 x 768 units into pixels: with scaleX 1.25, x 37 gives labelX 46 (46.25 truncated) and
// helpX 71, because the 20-unit gap scales to 25 pixels and is added after truncation. The row
// step adds twice the back buffer's text size factor to the scaled line height.
HelpLayout LayOutHelp(float x, float y, float lineHeight, float scaleX, float scaleY, float widthFactor)
{
    HelpLayout layout;
    layout.labelX = static_cast<int>(x * scaleX);
    layout.helpX = static_cast<int>(scaleX * kHelpColumnGap + static_cast<float>(layout.labelX));
    layout.firstRow = static_cast<int>(y * scaleY);
    layout.rowStep = static_cast<int>(lineHeight * scaleY + 2.0f * widthFactor);
    return layout;
}

}  // namespace

// Keeps references only, so the overlay, the pacer and the device setup must outlive this object.
CFrameOverlays::CFrameOverlays(CShellOverlay& overlay, CFramePacer& pacing, CDeviceSetup& devices)
    : m_Overlay(overlay), m_Pacing(pacing), m_Devices(devices)
{
}

// Returns false and changes nothing unless the frame rate is offered; a real toggle is marked so
// that WriteChangedToggle stores it.
bool CFrameOverlays::ToggleShowFps()
{
    if (!m_bFrameRateOffered)
        return false;
    m_bShowFps = !m_bShowFps;
    m_bShowFpsChanged = true;
    return true;
}

// Writes ShowFPS as 1 or 0 under the product key, in the 64-bit view of HKEY_LOCAL_MACHINE, and
// only when ToggleShowFps changed it during the run; an untouched setting is left as it was found.
void CFrameOverlays::WriteChangedToggle(const std::string& productKey) const
{
    if (m_bShowFpsChanged)
    {
        RegistryWriteString(HKEY_LOCAL_MACHINE, productKey, "ShowFPS", FormatNodeValueText(NodeValue(m_bShowFps ? 1 : 0)),
                            RegistryView::Force64);
    }
}

// True on the first call only; every later call returns false.
bool CFrameOverlays::FinishFirstFrame()
{
    if (!m_bFirstFrame)
        return false;
    m_bFirstFrame = false;
    return true;
}

// The tuning switches are read on the first queued frame, before any of the three draws needs
// them; items enter the batch in the order panel, frame rate, captions.
void CFrameOverlays::Queue()
{
    if (!m_bOverlaySwitchesTaken)
        TakeOverlaySwitches();
    DrawTuningPanel();
    DrawFrameRate();
    DrawCaptions();
}

// Changing these keys later has no effect on the drawing: the developer sets them in the control file.
void CFrameOverlays::TakeOverlaySwitches()
{
    TuningControl& tuning = m_Overlay.m_TuningControl;
    // Each switch counts as on above 0.5, so a value of 1 turns it on and 0 turns it off.
    m_bPanelDraw = *tuning.GetValuePointer("Tuning.EnableDraw") > 0.5f;
    m_bPanelControl = *tuning.GetValuePointer("EnableControl") > 0.5f;
    m_fShadowShiftX = *tuning.GetValuePointer("NamesTextShadowShiftX");
    m_fShadowShiftY = *tuning.GetValuePointer("NamesTextShadowShiftY");
    m_bOverlaySwitchesTaken = true;
}

TuningControl::COverlayStyle CFrameOverlays::ReadOverlayStyle()
{
    TuningControl& tuning = m_Overlay.m_TuningControl;
    TuningControl::COverlayStyle style = tuning.ReadPanelSettings("Tuning");
    // The shell switches the background at one half, as it does its other switches, and scales the
    // panel's text with the rest of its on-screen text.
    style.m_bBackground = *tuning.GetValuePointer("Tuning.EnableBackground") > 0.5f;
    style.m_fFontScale *= m_Overlay.m_fTextScale;
    return style;
}

void CFrameOverlays::DrawTuningPanel()
{
    // The panel needs all three: the draw and control switches from the tuning values, and the
    // permission held in m_bTuningPanelAllowed.
    if (!m_bPanelDraw || !m_bTuningPanelAllowed || !m_bPanelControl)
        return;
    CDeviceManager* manager = CDeviceManager::GetInstance();
    // Unbinds any pixel shader left on the device before the panel is drawn; this is skipped when
    // there is no manager or no device yet.
    if (manager && manager->GetDevice())
        manager->GetDevice()->SetPixelShader(nullptr);
    m_Overlay.m_TuningControl.Draw(m_Overlay.m_OverlayText, ReadOverlayStyle());
}

void CFrameOverlays::DrawFrameRate()
{
    if (!m_bShowFps)
        return;
    TuningControl& tuning = m_Overlay.m_TuningControl;
    // The colour comes from the logo colour tuning values, read once and kept for the rest of the
    // run.
    if (!m_bFpsColorTaken)
    {
        m_FpsColor = D3DCOLOR_XRGB(ColorByte(*tuning.GetValuePointer("LogoColorR")),
                                   ColorByte(*tuning.GetValuePointer("LogoColorG")),
                                   ColorByte(*tuning.GetValuePointer("LogoColorB")));
        m_bFpsColorTaken = true;
    }
    char text[32] = {};
    // Shows tenths, at least four characters wide: 59.94 becomes "FPS: 59.9".
    snprintf(text, sizeof(text), "FPS: %4.1f", m_Pacing.GetFrameRate());

    const float scaleX = m_Devices.GetScreenScaleX();
    const float scaleY = m_Devices.GetScreenScaleY();
    // The black shadow sits at the frame rate's own place and is queued first; the coloured text
    // is moved against the shadow shift. With a shift of 2 at scale 1, the shadow is at (8, 8) and
    // the text at (6, 6).
    const float shadowPosition[2] = {kFrameRateLeft * scaleX, kFrameRateTop * scaleY};
    const float shadow[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    m_Overlay.m_OverlayText.AddText(text, shadowPosition, shadow, m_Overlay.m_fTextScale);
    const float position[2] = {kFrameRateLeft * scaleX - m_fShadowShiftX * scaleX,
                               kFrameRateTop * scaleY - m_fShadowShiftY * scaleY};
    // Unpacks the red, green and blue bytes of the XRGB colour; alpha is fixed at 1.
    const float colour[4] = {((m_FpsColor >> 16) & 0xFF) / 255.0f, ((m_FpsColor >> 8) & 0xFF) / 255.0f,
                             (m_FpsColor & 0xFF) / 255.0f, 1.0f};
    m_Overlay.m_OverlayText.AddText(text, position, colour, m_Overlay.m_fTextScale);
}

void CFrameOverlays::DrawCaptions()
{
    CaptionList* const captions = CaptionList::GetInstance();
    if (!captions)
        return;
    // The shift is recomputed in pixels each frame from the current screen scale, so captions get
    // the same shadow offset as the frame rate.
    captions->SetShadowOffset(m_fShadowShiftX * m_Devices.GetScreenScaleX(), m_fShadowShiftY * m_Devices.GetScreenScaleY());
    captions->Draw(m_Overlay.m_OverlayText);
}

void CFrameOverlays::LogFrameRateSummary() const
{
    const FrameRateSummary rates = m_Pacing.GetFrameRateSummary();
    // Logs nothing when the pacer measured no frame rate.
    if (!rates.measured)
        return;
    LogPrint(GlobalLog, "\n");
    LogPrint(GlobalLog, "Average FPS: %.1f (lowest: %.1f, highest: %.1f)\n", rates.average, rates.lowest, rates.highest);
    LogPrint(GlobalLog, "\n");
}

float CFrameOverlays::GetTextBucketScale() const
{
    return TextScaleFactorForWidth(m_Devices.PresentParams().BackBufferWidth);
}

void CFrameOverlays::DrawHotKeyHelp(const std::vector<CHotKey>& keys, D3DCOLOR color, float x, float y,
                                    float lineHeight)
{
    const HelpLayout layout = LayOutHelp(x, y, lineHeight, m_Devices.GetScreenScaleX(), m_Devices.GetScreenScaleY(),
                                         GetTextBucketScale());
    // Here the alpha comes from the colour's top byte, so a caller's alpha of 0x80 gives about
    // 0.5; the frame rate and the F1 captions use 1.
    const float colour[4] = {((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f,
                             ((color >> 24) & 0xFF) / 255.0f};
    // The same alignment {0, 1} is passed for label and help, so both columns sit on the same row
    // position.
    const float leftBottom[2] = {0.0f, 1.0f};
    int row = layout.firstRow;
    for (const CHotKey& key : keys)
    {
        // Keys hidden from help take no row, so the shown ones stay one step apart with no gaps.
        if (!key.IsShownInHelp())
            continue;
        const float labelPosition[2] = {static_cast<float>(layout.labelX), static_cast<float>(row)};
        const float helpPosition[2] = {static_cast<float>(layout.helpX), static_cast<float>(row)};
        m_Overlay.m_OverlayText.AddTextAligned(key.strLabel.c_str(), labelPosition, leftBottom, colour,
                                               m_Overlay.m_fTextScale);
        m_Overlay.m_OverlayText.AddTextAligned(key.strHelp.c_str(), helpPosition, leftBottom, colour,
                                               m_Overlay.m_fTextScale);
        row += layout.rowStep;
    }
}

void CFrameOverlays::ShowHelp(const std::vector<CHotKey>& keys)
{
    CaptionList* const captions = CaptionList::GetInstance();
    if (!captions)
        return;
    // The help clock is made on the first F1 and runs from zero at the global timer's pace.
    if (!m_pHelpClock)
        m_pHelpClock = std::make_unique<CLocalTimer>(1.0f, 0.0f, GetGlobalTimer());
    const float time = static_cast<float>(m_pHelpClock->GetTime());

    // A first F1, or one after the help has run its full seven seconds, lays the lines out anew;
    // at any other time F1 can only shorten the help already shown.
    if (m_bHelpFirstTime || time > kHelpDuration)
    {
        TuningControl& tuning = m_Overlay.m_TuningControl;
        const HelpLayout layout = LayOutHelp(kHelpLeft, kHelpTop, kHelpLineHeight, m_Devices.GetScreenScaleX(),
                                             m_Devices.GetScreenScaleY(), GetTextBucketScale());
        const float colour[4] = {ColorFraction(*tuning.GetValuePointer("LogoColorR")),
                                 ColorFraction(*tuning.GetValuePointer("LogoColorG")),
                                 ColorFraction(*tuning.GetValuePointer("LogoColorB")), 1.0f};
        float delay = 0.0f;
        float duration = kHelpDuration;
        int row = layout.firstRow;
        for (const CHotKey& key : keys)
        {
            if (!key.IsShownInHelp())
                continue;
            captions->AddCaption(key.strLabel, static_cast<float>(layout.labelX), static_cast<float>(row), colour,
                                 m_Overlay.m_fTextScale, delay, duration);
            captions->AddCaption(key.strHelp, static_cast<float>(layout.helpX), static_cast<float>(row), colour,
                                 m_Overlay.m_fTextScale, delay, duration);
            delay += kHelpLineDelay;
            row += layout.rowStep;
            duration -= kHelpLineShortening;
        }
        // These values are one step past the last line: with four shown lines they are delay 0.4
        // and duration 6.0. The second-F1 branch below measures against them.
        m_fHelpDelay = delay;
        m_fHelpDuration = duration;
        m_bHelpFirstTime = false;
        // Restarting the clock makes time count from when these captions were added.
        m_pHelpClock->SetTime(0.0f);
        return;
    }

    // A second F1 once every line is in and none is fading yet ends the help from the bottom up.
    const float fadeIn = captions->GetFadeInTime();
    const float fadeOut = captions->GetFadeOutTime();
    // Acts only after the last line has faded in and up to 0.15 s before the bottom line's fade
    // out would begin; F1 outside that window does nothing.
    if (time > fadeIn + m_fHelpDelay && m_fHelpDuration + m_fHelpDelay - fadeOut > time)
    {
        // Worked case with four lines and 0.5 s fades: the window is 0.9 s to 5.9 s. An F1 at 2.0
        // s gives shift 6.0 - 1.1 - 0.5 = 4.4, so every caption in the list starts 4.4 s earlier
        // and the clock jumps to 6.4. Further presses then do nothing until the clock passes 7 s.
        const float shift = m_fHelpDuration - (time - fadeIn - m_fHelpDelay) - fadeOut;
        for (uint32_t i = 0; i < captions->GetCount(); ++i)
            captions->SetStartTime(i, captions->GetStartTime(i) - shift);
        m_pHelpClock->SetTime(time + shift);
    }
}

int CFrameOverlays::GetCaptionAlpha() const
{
    const CaptionList* const captions = CaptionList::GetInstance();
    // 0 when there is no caption list.
    return captions ? captions->GetFirstAlpha(0) : 0;
}
