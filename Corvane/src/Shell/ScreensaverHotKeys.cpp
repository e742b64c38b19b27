// The hot keys of the running screensaver: F1 shows the key list as fading captions, W switches
// the widescreen emulation, F the frame rate, M mutes, P saves a screenshot to the user's
// pictures, S ends the run and opens the settings; F9 is kept for video recording.
#include "Engine/Shell/ScreensaverApp.h"

#include "Engine/Graphics/Screenshot.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/Timer.h"

#include <exception>

namespace
{
// The scene's time stands still while the file is written, so the animation does not jump. A
// screenshot that fails is logged and the run goes on.
void TakeScreenshot(CScreensaverApp& app)
{
    app.Timer().Pause();
    try
    {
        SaveScreenshot(static_cast<int>(app.Windows().GetCurrentMonitor()), app.Windows().IsMultiMonitorMode(),
                       app.Devices().GetDevice(), app.Identity().strName.c_str(), nullptr);
    }
    catch (const std::exception& error)
    {
        LogPrint(GlobalLog, "Screenshot failed: %s\n", error.what());
    }
    app.Timer().Resume();
}
}  // namespace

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
        {'W', "W", "- Widescreen emulation", m_Display.IsWidescreenHotKeyOffered()},
        {'F', "F", "- Show FPS", m_FrameOverlays.IsFrameRateOffered()},
        {'M', "M", "- Mute", true},
        {'P', "P", "- Take a screenshot to My Pictures", true},
        {'S', "S", "- Open settings", !IsWallpaperMode()},
        {VK_F9, "F9", "- Start/stop video recording", IsMakerSwitchOn("EnableVideoRecording")},
    };
    const CHotKey::Callback onPress = [this](uintptr_t key) { return OnHotKey(static_cast<uint32_t>(key)); };
    for (const auto& key : keys)
    {
        if (key.registered)
            m_Input.AddHotKey(key.key, WM_KEYDOWN, key.label, TranslateText(key.help), onPress, key.key);
    }
}

bool CScreensaverApp::OnHotKey(uint32_t virtualKey)
{
    switch (virtualKey)
    {
    case VK_F1:
        m_FrameOverlays.ShowHelp(m_Input.GetHotKeys());
        return true;
    case 'W':
        // Not while the tuning panel is drawn: it takes the keys.
        return m_Display.ToggleWidescreen(m_pMainScene.get(), !(*Tuning().GetValuePointer("Tuning.EnableDraw") < 0.5f));
    case 'F':
        return m_FrameOverlays.ToggleShowFps();
    case 'M':
        m_Sounds.ToggleMute();
        return true;
    case 'P':
        TakeScreenshot(*this);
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
