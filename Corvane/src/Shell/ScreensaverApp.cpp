// Construction, the product getters, settings and translation of the screensaver application.
#include "Engine/Shell/ScreensaverApp.h"

#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Shell/CaptionList.h"
#include "Engine/Shell/ProductTexts.h"
#include "Engine/Sound/MusicPlayer.h"
#include "Engine/Sound/SoundObject.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/Registry.h"

namespace
{
constexpr float kWallpaperFrameRateCap = 25.0f;

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}
}  // namespace

CScreensaverApp::CScreensaverApp(std::string commandLine, IShellSystem& system)
    : CD3DApplication(commandLine),
      m_System(system),
      m_Instance(system, [this](DWORD milliseconds) { m_System.Sleep(milliseconds, Pacing().GetTimerPeriod()); })
{
    SetWallpaperMode(Contains(commandLine, "/w"));
    m_bAutorunSwitch = Contains(commandLine, "/a");
    Windows().SetWindowSize(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    if (IsWallpaperMode())
        Pacing().SetMaxFrameRate(kWallpaperFrameRateCap);

    m_bFpsDisplayDisabled = IsWallpaperMode() || !IsMakerSwitchOn("EnableShowFPS");
    std::string vsync;
    if (SUCCEEDED(RegistryReadString(HKEY_LOCAL_MACHINE, kMakerKey, "EnableVSync", vsync, RegistryView::Force64)))
        Devices().Wishes().bVSync = vsync == "1";
    m_strVersion = ReadProgramFileVersion();
    WriteAutorunOfSwitch();
}

// The scene, the sounds and the player are gone with the teardown; whatever a failed start left
// goes here, before the framework's parts.
CScreensaverApp::~CScreensaverApp()
{
    m_pMusicPlayer.reset();
    m_Sounds.clear();
    m_pMainScene.reset();
    if (GetTextureSizeModifier() == this)
        SetTextureSizeModifier(nullptr);
    // The captions' clock follows the game clock, which goes with the framework.
    CaptionList::DestroyInstance();
}

std::string CScreensaverApp::GetLanguage()
{
    return m_Settings.GetLanguage();
}

std::string CScreensaverApp::TranslateText(std::string text)
{
    return m_Settings.TranslateText(text);
}

std::string CScreensaverApp::GetBuildHash()
{
    if (m_strBuildHash.empty())
        m_strBuildHash = LoadBuildHash();
    return m_strBuildHash;
}

HRESULT CScreensaverApp::ReadSettings()
{
    LogPrint(GlobalLog, "Reading m_Settings\n");
    SetDefaultSettings();
    if (SettingsValues().HasValue("GraphicsQuality", NodeValue::TypeInt))
        LogPrint(GlobalLog, "Autodetected graphics quality: %i\n", m_Settings.GetInt("GraphicsQuality"));
    m_Settings.Load();
    return S_OK;
}

void CScreensaverApp::SetDefaultSettings()
{
    m_Settings.DeclareShellDefaults();
}

void CScreensaverApp::OnParameterChanged(const std::string&, const float&)
{
}

std::string CScreensaverApp::FindProgramFile(const std::string& name)
{
    return CProgramFiles(m_System, m_strFullProductName, m_strProductId).FindProgramFile(name);
}

std::string CScreensaverApp::GetScenePackDirectory()
{
    return CProgramFiles(m_System, m_strFullProductName, m_strProductId).GetScenePackDirectory();
}

void CScreensaverApp::CloseRenderer()
{
    SetRenderingActive(false);
    PostMessageA(Windows().GetMainWindow(), WM_CLOSE, 0, 0);
}

void CScreensaverApp::ShowErrorBox(const char* text, const char* caption)
{
    m_System.ShowMessage(text, caption ? caption : "", MB_ICONERROR);
}

void CScreensaverApp::ExitProcessNow(int exitCode)
{
    RestoreWallpaperBeforeExit();
    m_System.ExitProcess(exitCode);
}
