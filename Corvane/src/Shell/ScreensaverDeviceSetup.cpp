// The screensaver application's set-up once the device exists: developer tuning bindings, the
// display shape and widescreen emulation, the overlay font, gamma, texture quality, sampling, the
// frame cap, the loading target, and the scene and the sounds loaded behind the loading screen.
#include "Engine/Shell/ScreensaverApp.h"

#include "Engine/Effects/MaterialEffect.h"
#include "Engine/Graphics/DXUtilHelpers.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/RenderToTexture.h"
#include "Engine/Graphics/TexMap.h"
#include "Engine/Overlay/DebugInfo.h"
#include "Engine/Scene/Mesh/Mesh.h"
#include "Engine/Shell/WidescreenViewport.h"
#include "Engine/Sound/SoundObject.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/Registry.h"

#include <cerrno>
#include <cstdlib>

namespace
{
constexpr float kWidestTargetAspect = 16.0f / 9.0f;
// Monitors at least this wide have no use for the widescreen hot key.
constexpr float kWideMonitorAspect = 1.599999f;
// A desktop-shaped monitor narrower than this gets widescreen emulation.
constexpr float kNarrowDesktopAspect = 1.59f;
constexpr int kNeutralGamma = 50;
constexpr int kFullTextureQuality = 2;
constexpr int kDesktopShapeChoice = 4;
constexpr uint32_t kLoadingFinished = 100000;

// The desktop shape of an entry of the monitor list; 0 when the list has no such entry.
float DesktopAspectOf(const CMonitorWindows& windows, uint32_t monitor)
{
    if (monitor >= windows.GetMonitorCount())
        return 0.0f;
    const RECT& rect = windows.GetMonitor(monitor).rcMonitor;
    const LONG height = rect.bottom - rect.top;
    return height > 0 ? static_cast<float>(rect.right - rect.left) / static_cast<float>(height) : 0.0f;
}

// The whole text as a decimal integer (blanks around it allowed); false for anything else.
bool ParseWholeInteger(const std::string& text, long& value)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    value = std::strtol(begin, &end, 10);
    if (end == begin || errno == ERANGE)
        return false;
    while (*end == ' ' || *end == '\t')
        ++end;
    return *end == '\0';
}
}  // namespace

HRESULT CScreensaverApp::InitDeviceObjects()
{
    CDebugInfo::GetInstance();
    BindDeveloperTuning();
    SoundObject::SetLoadingProgressHandler(this);
    SetUpViewports();
    ChooseWidescreenMode();
    ChooseOverlayFont();
    m_pDeviceManager = CDeviceManager::GetInstance();
    ApplyGamma();
    ChooseTextureQuality();
    Map::SetTextureSizeModifier(this);
    if (!IsWallpaperMode() && !Devices().Wishes().bShowCursorFullscreen && !Devices().IsWindowed())
        SetCursor(nullptr);
    ApplyTextureFiltering();
    RegisterHotKeys();
    if (!IsWallpaperMode())
        ApplyCustomFrameCap();
    SetUpWallpaperOutput();
    SetUpWallpaperControl();
    CreateLoadingTarget();

    // A scene that does not load leaves the frame to the shell's clear and overlays.
    if (FAILED(InitScene()))
        LogPrint(GlobalLog, "Error: the scene could not be loaded\n");
    // The product may have set up its sounds with its scene already.
    if (m_bSoundSetupPending || m_bMusicSetupPending)
    {
        LogPrint(GlobalLog, "Sound initialization...\n");
        InitSounds();
        LogPrint(GlobalLog, "Sound initialization completed\n");
    }
    if (IsWallpaperMode())
        MuteUnwantedWallpaperSound();

    m_nShowFps = m_Settings.GetInt("ShowFPS") != 0 && !m_bFpsDisplayDisabled ? 1 : 0;

    if (m_nLoadingStep != m_nLoadingStepCount)
        LogPrint(GlobalLog, "Loading index: %u of %u (diff. %i)\n", m_nLoadingStep, m_nLoadingStepCount,
                 static_cast<int>(m_nLoadingStep - m_nLoadingStepCount));
    DrawLoadingScreen(kLoadingFinished);
    return S_OK;
}

void CScreensaverApp::BindDeveloperTuning()
{
    TuningControl& tuning = Tuning();
    tuning.BindCallback3("Debug.Console.x", "Debug.Console.y", "Debug.Console.LineHeight",
                         [](float x, float y, float lineHeight) {
                             CDebugInfo::GetInstance()->SetConsoleLayout(
                                 static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(lineHeight));
                         });
    tuning.BindCallback("Debug.VectorsLength", &Mesh::SetDebugVectorsLength);
    // Bound only so that the key exists in the panel.
    tuning.BindCallback("Debug.TimerSpeed", [](float) {});
    MaterialEffect::BindMultipassDepthBias(tuning);
}

void CScreensaverApp::SetUpViewports()
{
    m_FullViewport = {};
    if (IDirect3DDevice9* device = Devices().GetDevice())
        device->GetViewport(&m_FullViewport);
    m_EmulatedViewport = m_FullViewport;
    if (m_FullViewport.Width == 0 || m_FullViewport.Height == 0)
        return;
    const float screenAspect = static_cast<float>(m_FullViewport.Width) / static_cast<float>(m_FullViewport.Height);
    if (screenAspect > kWidestTargetAspect)
    {
        m_fWideAspectRatio = kWidestTargetAspect;
        m_bUltraWideScreen = true;
    }
    m_EmulatedViewport = EmulateWidescreenViewport(m_FullViewport, m_fWideAspectRatio, GetMonitorAspectRatio());
}

void CScreensaverApp::ChooseWidescreenMode()
{
    m_bWidescreenMode = false;
    if (!IsWallpaperMode() && m_Settings.GetInt("WidescreenMode") != 0)
    {
        // GetInt gives 0 for a value that is no integer: 5:4 as well.
        const int choice = m_Settings.GetInt("MonitorAspectRatio");
        if (choice == 0 || choice == 1)
            m_bWidescreenMode = true;
        else if (choice == kDesktopShapeChoice)
        {
            // A monitor that is gone since the setting was made falls back to the one the
            // framework runs on.
            uint32_t monitor = static_cast<uint32_t>(m_Settings.GetInt("CurMonitor"));
            if (monitor >= Windows().GetMonitorCount())
                monitor = Windows().GetCurrentMonitor();
            const float desktopAspect = DesktopAspectOf(Windows(), monitor);
            m_bWidescreenMode = desktopAspect > 0.0f && desktopAspect < kNarrowDesktopAspect;
        }
    }
    const float monitorAspect = GetMonitorAspectRatio();
    m_fAspectRatio = m_bWidescreenMode || m_bUltraWideScreen ? m_fWideAspectRatio : monitorAspect;
    if (monitorAspect > kWideMonitorAspect)
        m_bNoWidescreenHotKey = true;
}

float CScreensaverApp::GetMonitorAspectRatio()
{
    return MonitorAspectRatioOfChoice(m_Settings.GetInt("MonitorAspectRatio"),
                                      DesktopAspectOf(Windows(), Windows().GetCurrentMonitor()), m_fAspectRatio);
}

void CScreensaverApp::ChooseOverlayFont()
{
    const D3DPRESENT_PARAMETERS& params = Devices().PresentParams();
    m_Overlay.ChooseOverlayFont(GetLanguage(), params.BackBufferWidth, params.BackBufferHeight);
}

// The device's own ramp stays untouched at the neutral setting.
void CScreensaverApp::ApplyGamma()
{
    const int setting = m_Settings.GetInt("GammaControl");
    m_fGamma = static_cast<float>(setting) / 100.0f + 0.5f;
    if (setting == kNeutralGamma)
        return;
    DXUtil::ApplyGammaRamp(Devices().GetDevice(), m_fGamma <= 1.0f ? &DXUtil::GammaLinear : &DXUtil::GammaPower,
                           m_fGamma);
}

// The graphics quality, when the settings program chose one, decides over the older switch.
void CScreensaverApp::ChooseTextureQuality()
{
    if (SettingsValues().HasValue("GraphicsQuality", NodeValue::TypeInt))
        m_nFullSizeTextures = m_Settings.GetInt("GraphicsQuality") >= kFullTextureQuality ? 1 : 0;
    else
        m_nFullSizeTextures = m_Settings.GetInt("HighQualityTextures") != 0 ? 1 : 0;
}

void CScreensaverApp::ModifyTextureSize(const std::string&, uint32_t& width, uint32_t& height)
{
    if (m_nFullSizeTextures)
        return;
    width >>= 1;
    height >>= 1;
}

// A developer's cap of "0" (or less) brings back the cap the framework chose for the monitor.
void CScreensaverApp::ApplyCustomFrameCap()
{
    std::string text;
    if (FAILED(RegistryReadString(HKEY_LOCAL_MACHINE, kMakerKey, "CustomFPSLimit", text, RegistryView::Force64)))
        return;
    long cap = 0;
    if (!ParseWholeInteger(text, cap))
    {
        LogPrint(GlobalLog, "CustomFPSLimit \"%s\" is not a whole number; the frame limit stays\n", text.c_str());
        return;
    }
    Pacing().SetMaxFrameRate(cap > 0 ? static_cast<float>(cap) : Pacing().GetDefaultFrameRate());
}

// Until the loading screen's last frame lands in it, the target holds black: the fade-in starts
// from black either way.
void CScreensaverApp::CreateLoadingTarget()
{
    if (!m_bLoadingTargetWanted)
        return;
    const D3DPRESENT_PARAMETERS& params = Devices().PresentParams();
    auto target = std::make_unique<CRenderToTexture>();
    if (FAILED(target->Init(Devices().GetDevice(), false, params.BackBufferWidth, params.BackBufferHeight, true)))
        return;
    if (SUCCEEDED(target->BeginRender()))
        target->EndRender();
    Fade().SetSplash(std::move(target));
}
