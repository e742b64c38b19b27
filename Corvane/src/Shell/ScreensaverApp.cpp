// Construction, the product getters, settings and translation of the screensaver application.
#include "Engine/Shell/ScreensaverApp.h"

#include "Engine/D3DApplication/MessagePump.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Shell/CaptionList.h"
#include "Engine/Shell/ProductTexts.h"
#include "Engine/Shell/ProgramFiles.h"
#include "Engine/Storage/StorageFolders.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/MakerKey.h"
#include "Engine/Utils/Registry.h"

namespace
{
constexpr float kWallpaperFrameRateCap = 25.0f;

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// The loader is suspended in the middle of its work: a close cannot run the normal teardown now.
// Nothing is saved: the process ends at once, without the runtime's abort and its error box. A
// desktop the wallpaper output has replaced is the user's again first.
void EndWhileLoading(CScreensaverApp& app)
{
    app.Wallpaper().RestoreDesktop();
    if (!app.System().TerminateProcess(GetCurrentProcessId(), 0))
        app.System().ExitProcess(0);
}

// A newcomer that asked this instance to give way waits for it only a moment before it ends the
// process by force: a load can take longer than that, so the request is answered between its steps.
void TakeLoadingMessages(CScreensaverApp& app)
{
    if (app.Instance().IsCloseRequested())
    {
        app.Instance().LogGivingWay();
        EndWhileLoading(app);
        return;
    }
    if (!DispatchWaitingMessages([](const MSG& message) { return message.message == WM_CLOSE; }))
        return;
    LogPrint(GlobalLog, "Window closed while loading: the program ends\n");
    EndWhileLoading(app);
}
}  // namespace

CScreensaverApp::CScreensaverApp(std::string commandLine, SProductIdentity identity, IShellSystem& system)
    : CD3DApplication(commandLine),
      m_Identity(std::move(identity)),
      m_System(system),
      m_Settings(m_Identity.strProductKey),
      m_Instance(system, m_Identity.instanceNames,
                 [this](DWORD milliseconds) { m_System.Sleep(milliseconds, Pacing().GetTimerPeriod()); }),
      m_Sounds(m_Settings),
      m_WallpaperControl(m_Identity.strAutorunValue),
      m_FrameOverlays(m_Overlay, Pacing(), Devices()),
      m_Display(m_Settings, Windows(), Devices()),
      m_Loading([this] {
          DrawLoadingScreen(1);
          TakeLoadingMessages(*this);
      })
{
    SetMakerKey(m_Identity.strMakerKey);
    Storage::SetUserDataSubfolder(m_Identity.strUserDataFolder);
    Power().OpenManagerEvents(m_Identity.strManagerEventPrefix);
    FatalErrorTexts().SetMakerAddresses(m_Identity.makerAddresses);
    Statistics().SetWebsite(m_Identity.makerAddresses.strWebsite);
    SetWallpaperMode(Contains(commandLine, kWallpaperSwitch));
    m_bAutorunSwitch = Contains(commandLine, "/a");
    Windows().SetWindowSize(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    if (IsWallpaperMode())
        Pacing().SetMaxFrameRate(kWallpaperFrameRateCap);
    m_uReloadSettingsMessage = RegisterWindowMessageA(m_Identity.strReloadMessage.c_str());
    // The desktop the wallpaper replaces is remembered under the product's key.
    Wallpaper().SetSavedStateKey(m_Identity.strProductKey);

    m_FrameOverlays.SetFrameRateOffered(!IsWallpaperMode() && IsMakerSwitchOn("EnableShowFPS"));
    std::string vsync;
    if (SUCCEEDED(RegistryReadString(HKEY_LOCAL_MACHINE, m_Identity.strMakerKey, "EnableVSync", vsync,
                                     RegistryView::Force64)))
        Devices().Wishes().bVSync = vsync == "1";
    if (m_Identity.strVersion.empty())
        m_Identity.strVersion = ReadProgramFileVersion();
    if (IsWallpaperMode() && m_bAutorunSwitch)
        m_WallpaperControl.WriteAutorunOfSwitch();
}

// The scene, the sounds and the player are gone with the teardown; whatever a failed start left
// goes here (the sounds with their component), before the framework's parts.
CScreensaverApp::~CScreensaverApp()
{
    m_pMainScene.reset();
    m_Loading.UnregisterFromSoundLoaders();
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
    static const std::string buildHash = LoadBuildHash();
    return buildHash;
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
    return CProgramFiles(m_System, m_Identity).FindProgramFile(name);
}

std::string CScreensaverApp::GetScenePackDirectory()
{
    return CProgramFiles(m_System, m_Identity).GetScenePackDirectory();
}

void CScreensaverApp::InitSounds()
{
    m_Sounds.SetUp(Windows().GetMainWindow(), GetMainScene());
}

void CScreensaverApp::SetMainScene(std::unique_ptr<Scene> scene)
{
    m_pMainScene = std::move(scene);
}

Scene* CScreensaverApp::GetMainScene() const
{
    return m_pMainScene.get();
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

// The process ends without the rest of the teardown (a failed device set-up, for one): a desktop
// the wallpaper replaced is the user's again first.
void CScreensaverApp::ExitProcessNow(int exitCode)
{
    if (IsWallpaperMode())
        Wallpaper().RestoreDesktop();
    m_System.ExitProcess(exitCode);
}
