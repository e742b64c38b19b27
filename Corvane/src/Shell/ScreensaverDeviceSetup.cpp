// The screensaver application's set-up once the device exists: developer tuning bindings, the
// display shape, the overlay font, sampling, the hot keys, the frame cap, the wallpaper's output
// and control, the loading target, and the scene and the sounds loaded behind the loading screen.
#include "Engine/Shell/ScreensaverApp.h"

#include "Engine/Effects/MaterialEffect.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/RenderToTexture.h"
#include "Engine/Graphics/TexMap.h"
#include "Engine/Overlay/DebugInfo.h"
#include "Engine/Scene/Mesh/Mesh.h"
#include "Engine/Shell/WidescreenViewport.h"
#include "Engine/Sound/SoundObject.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/Registry.h"
#include "WallpaperSteps.h"

#include <cerrno>
#include <cstdlib>

namespace
{
constexpr uint32_t kLoadingFinished = 100000;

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

void BindDeveloperTuning(TuningControl& tuning)
{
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

// A developer's cap of "0" (or less) brings back the cap the framework chose for the monitor.
void ApplyCustomFrameCap(CScreensaverApp& app)
{
    std::string text;
    if (FAILED(RegistryReadString(HKEY_LOCAL_MACHINE, app.Identity().strMakerKey, "CustomFPSLimit", text,
                                  RegistryView::Force64)))
        return;
    long cap = 0;
    if (!ParseWholeInteger(text, cap))
    {
        LogPrint(GlobalLog, "CustomFPSLimit \"%s\" is not a whole number; the frame limit stays\n", text.c_str());
        return;
    }
    app.Pacing().SetMaxFrameRate(cap > 0 ? static_cast<float>(cap) : app.Pacing().GetDefaultFrameRate());
}

// Once the device exists and the output is live: the autorun choice, the tray icon and the watch on
// the desktop picture.
void SetUpWallpaperControl(CScreensaverApp& app)
{
    if (!app.IsWallpaperMode() || !app.Wallpaper().IsLive())
        return;
    CWallpaperControl& control = app.WallpaperControl();
    control.ReadAutorunValue();
    control.AddTrayIcon(app.Windows().GetMainWindow(), app.Identity().strWallpaperTitle);
    control.WatchDesktopWallpaper();
}
}  // namespace

HRESULT CScreensaverApp::InitDeviceObjects()
{
    CDebugInfo::GetInstance();
    BindDeveloperTuning(Tuning());
    m_Loading.RegisterWithSoundLoaders();
    m_Display.SetUpViewports();
    m_Display.ChooseWidescreenMode(IsWallpaperMode());
    ChooseOverlayFont();
    m_Display.ApplyGamma();
    m_Display.ChooseTextureQuality();
    Map::SetTextureSizeModifier(&m_Display);
    if (!IsWallpaperMode() && !Devices().Wishes().bShowCursorFullscreen && !Devices().IsWindowed())
        SetCursor(nullptr);
    ApplyTextureFiltering();
    RegisterHotKeys();
    if (!IsWallpaperMode())
        ApplyCustomFrameCap(*this);
    SetUpWallpaperOutput(*this);
    SetUpWallpaperControl(*this);
    CreateLoadingTarget();

    // A scene that does not load leaves the frame to the shell's clear and overlays.
    if (FAILED(InitScene()))
        LogPrint(GlobalLog, "Error: the scene could not be loaded\n");
    // The product may have set up its sounds with its scene already.
    if (m_Sounds.IsSetUpPending())
    {
        LogPrint(GlobalLog, "Sound initialization...\n");
        InitSounds();
        LogPrint(GlobalLog, "Sound initialization completed\n");
    }
    if (IsWallpaperMode())
        m_Sounds.MuteUnwantedInWallpaper();

    m_FrameOverlays.ShowFrameRate(m_Settings.GetInt("ShowFPS") != 0);
    m_Loading.LogStepMismatch();
    DrawLoadingScreen(kLoadingFinished);
    return S_OK;
}

void CScreensaverApp::ChooseOverlayFont()
{
    const D3DPRESENT_PARAMETERS& params = Devices().PresentParams();
    m_Overlay.ChooseOverlayFont(GetLanguage(), params.BackBufferWidth, params.BackBufferHeight);
}

// Until the loading screen's last frame lands in it, the target holds black: the fade-in starts
// from black either way.
void CScreensaverApp::CreateLoadingTarget()
{
    const D3DPRESENT_PARAMETERS& params = Devices().PresentParams();
    auto target = std::make_unique<CRenderToTexture>();
    if (FAILED(target->Init(Devices().GetDevice(), false, params.BackBufferWidth, params.BackBufferHeight, true)))
        return;
    if (SUCCEEDED(target->BeginRender()))
        target->EndRender();
    Fade().SetSplash(std::move(target));
}
