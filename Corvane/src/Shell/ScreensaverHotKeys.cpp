// The hot keys of the running screensaver and their help: F1 shows the key list as fading
// captions, W switches the widescreen emulation, F the frame rate, M mutes, P saves a screenshot
// to the user's pictures, S ends the run and opens the settings; F9 is kept for video recording.
#include "Engine/Shell/ScreensaverApp.h"

#include "Engine/Graphics/Screenshot.h"
#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Shell/CaptionList.h"
#include "Engine/Sound/MusicPlayer.h"
#include "Engine/Sound/SoundObject.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/Timer.h"

#include <exception>

namespace
{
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

// The key list's columns and rows in pixels.
struct HelpLayout
{
    int labelX;
    int helpX;
    int firstRow;
    int rowStep;
};

HelpLayout LayOutHelp(float x, float y, float lineHeight, float scaleX, float scaleY, float widthFactor)
{
    HelpLayout layout;
    layout.labelX = static_cast<int>(x * scaleX);
    layout.helpX = static_cast<int>(scaleX * kHelpColumnGap + static_cast<float>(layout.labelX));
    layout.firstRow = static_cast<int>(y * scaleY);
    layout.rowStep = static_cast<int>(lineHeight * scaleY + 2.0f * widthFactor);
    return layout;
}

float ColorByte(float value)
{
    return static_cast<float>(static_cast<int>(value) & 0xFF) / 255.0f;
}
}  // namespace

void CScreensaverApp::AddHotKey(uint32_t virtualKey, uint32_t, uint32_t message, const std::string& label,
                                const std::string& help, const CHotKey::Callback& callback, uintptr_t argument)
{
    CHotKey key;
    key.uVirtualKey = virtualKey;
    key.uMessage = message;
    key.OnPress = callback;
    key.strLabel = label;
    key.strHelp = help;
    key.Argument = argument;
    m_HotKeys.push_back(std::move(key));
}

void CScreensaverApp::RegisterHotKeys()
{
    const struct
    {
        uint32_t key;
        const char* label;
        const char* help;
        bool registered;
    } keys[] = {
        {VK_F1, "F1", "- Help", true},
        {'W', "W", "- Widescreen emulation", !m_bNoWidescreenHotKey},
        {'F', "F", "- Show FPS", !m_bFpsDisplayDisabled},
        {'M', "M", "- Mute", true},
        {'P', "P", "- Take a screenshot to My Pictures", true},
        {'S', "S", "- Open settings", !IsWallpaperMode()},
        {VK_F9, "F9", "- Start/stop video recording", IsMakerSwitchOn("EnableVideoRecording")},
    };
    const CHotKey::Callback onPress = [this](uintptr_t key) { return OnHotKey(static_cast<uint32_t>(key)); };
    for (const auto& key : keys)
    {
        if (key.registered)
            AddHotKey(key.key, 0, WM_KEYDOWN, key.label, TranslateText(key.help), onPress, key.key);
    }
}

bool CScreensaverApp::OnHotKey(uint32_t virtualKey)
{
    switch (virtualKey)
    {
    case VK_F1:
        ShowHelp();
        return true;
    case 'W':
        return ToggleWidescreen();
    case 'F':
        return ToggleShowFps();
    case 'M':
        SoundObject::ToggleMuteAll();
        if (m_pMusicPlayer)
            m_pMusicPlayer->ToggleMute();
        return true;
    case 'P':
        TakeScreenshot();
        return true;
    case 'S':
        // Not handled: the key goes on to end the screensaver.
        SetOpenSettingsAfterRun(true);
        SetResetBeforeRelease(true);
        return false;
    case VK_F9:
        return true;
    }
    return false;
}

// The cameras take the wide shape while the emulation is on, the monitor's own otherwise. Not on a
// screen wider than 16:9, and not while the tuning panel is drawn (it takes the keys).
bool CScreensaverApp::ToggleWidescreen()
{
    if (m_bNoWidescreenHotKey || m_bUltraWideScreen || !(*Tuning().GetValuePointer("Tuning.EnableDraw") < 0.5f))
        return false;
    const bool wasOn = m_bWidescreenMode;
    m_bWidescreenMode = !wasOn;
    m_fAspectRatio = wasOn ? GetMonitorAspectRatio() : m_fWideAspectRatio;
    if (m_pMainScene)
    {
        for (const auto& entry : m_pMainScene->GetObjects())
        {
            if (entry.second->GetType() == Object::kCamera)
                static_cast<Camera*>(entry.second.get())->SetAspectRatio(m_fAspectRatio);
        }
    }
    m_bWidescreenChanged = true;
    return true;
}

bool CScreensaverApp::ToggleShowFps()
{
    if (m_bFpsDisplayDisabled)
        return false;
    m_nShowFps = m_nShowFps != 0 ? 0 : 1;
    m_bShowFpsChanged = true;
    return true;
}

// The scene's time stands still while the file is written, so the animation does not jump. A
// screenshot that fails is logged and the run goes on.
void CScreensaverApp::TakeScreenshot()
{
    Timer().Pause();
    try
    {
        SaveScreenshot(static_cast<int>(Windows().GetCurrentMonitor()), Windows().IsMultiMonitorMode(),
                       Devices().GetDevice(), m_strProductName.c_str(), nullptr);
    }
    catch (const std::exception& error)
    {
        LogPrint(GlobalLog, "Screenshot failed: %s\n", error.what());
    }
    Timer().Resume();
}

float CScreensaverApp::GetTextBucketScale()
{
    return TextScaleFactorForWidth(Devices().PresentParams().BackBufferWidth);
}

void CScreensaverApp::DrawHotKeyHelp(D3DCOLOR color, float x, float y, float lineHeight)
{
    const HelpLayout layout = LayOutHelp(x, y, lineHeight, Devices().GetScreenScaleX(), Devices().GetScreenScaleY(),
                                         GetTextBucketScale());
    const float colour[4] = {((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f,
                             ((color >> 24) & 0xFF) / 255.0f};
    const float leftBottom[2] = {0.0f, 1.0f};
    int row = layout.firstRow;
    for (const CHotKey& key : m_HotKeys)
    {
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

void CScreensaverApp::ShowHelp()
{
    CaptionList* const captions = CaptionList::GetInstance();
    if (!captions)
        return;
    if (!m_pHelpClock)
        m_pHelpClock = std::make_unique<CLocalTimer>(1.0f, 0.0f, GetGlobalTimer());
    const float time = static_cast<float>(m_pHelpClock->GetTime());

    if (m_bHelpFirstTime || time > kHelpDuration)
    {
        const HelpLayout layout = LayOutHelp(kHelpLeft, kHelpTop, kHelpLineHeight, Devices().GetScreenScaleX(),
                                             Devices().GetScreenScaleY(), GetTextBucketScale());
        const float colour[4] = {ColorByte(*Tuning().GetValuePointer("LogoColorR")),
                                 ColorByte(*Tuning().GetValuePointer("LogoColorG")),
                                 ColorByte(*Tuning().GetValuePointer("LogoColorB")), 1.0f};
        float delay = 0.0f;
        float duration = kHelpDuration;
        int row = layout.firstRow;
        for (const CHotKey& key : m_HotKeys)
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
        m_fHelpDelay = delay;
        m_fHelpDuration = duration;
        m_bHelpFirstTime = false;
        m_pHelpClock->SetTime(0.0f);
        return;
    }

    // A second F1 once every line is in and none is fading yet ends the help from the bottom up.
    const float fadeIn = captions->GetFadeInTime();
    const float fadeOut = captions->GetFadeOutTime();
    if (time > fadeIn + m_fHelpDelay && m_fHelpDuration + m_fHelpDelay - fadeOut > time)
    {
        const float shift = m_fHelpDuration - (time - fadeIn - m_fHelpDelay) - fadeOut;
        for (uint32_t i = 0; i < captions->GetCount(); ++i)
            captions->SetStartTime(i, captions->GetStartTime(i) - shift);
        m_pHelpClock->SetTime(time + shift);
    }
}

int CScreensaverApp::GetCaptionAlpha()
{
    const CaptionList* const captions = CaptionList::GetInstance();
    return captions ? captions->GetFirstAlpha(0) : 0;
}
