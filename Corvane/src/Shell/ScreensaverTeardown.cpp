// The end of a screensaver run: the teardown of the device objects when the window closes (in a
// fixed order: the product's objects, the scene, the sounds, DirectSound, the managers), and what
// Run does after the main loop.
#include "Engine/Shell/ScreensaverApp.h"

#include "Engine/Effects/EffectManager.h"
#include "Engine/Graphics/BufferManager.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Shell/SettingsProgram.h"
#include "Engine/Sound/DirectSound.h"
#include "Engine/Sound/MusicPlayer.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/Registry.h"
#include "ProcessStart.h"
#include "WallpaperSteps.h"

#include <cstdio>

namespace
{
constexpr DWORD kSettingsProgramWaitMilliseconds = 60000;

std::string GetWindowsFolder()
{
    char folder[MAX_PATH] = {};
    const UINT length = GetWindowsDirectoryA(folder, sizeof(folder));
    return length > 0 && length < sizeof(folder) ? std::string(folder, length) : std::string();
}

// The managers go before the device: the pools' buffers, the effects, then every device object
// gives up what it holds.
void ReleaseManagers()
{
    CVertexBufferManager::DestroyInstance();
    CIndexBufferManager::DestroyInstance();
    EffectManager::DestroyInstance();
    if (CDeviceManager* manager = CDeviceManager::PeekInstance())
        manager->NotifyDeviceLost();
}

// The settings program opens its dialog when started without a switch. Its path has blanks, so it
// is quoted: unquoted, a program planted at the path's first blank would run instead.
void StartSettingsAfterRun(CScreensaverApp& app)
{
    const std::string& fullName = app.Identity().strFullName;
    const std::string path = FindSettingsProgram(fullName);
    LogPrint(GlobalLog, "Opening settings window: %s ... ", path.c_str());
    if (StartProcessAndLog(app.System(), "\"" + path + "\"", kSettingsProgramWaitMilliseconds))
        return;
    app.System().OpenDocument(GetWindowsFolder() + "\\" + fullName + ".html");
}
}  // namespace

HRESULT CScreensaverApp::DestroyDeviceObjects()
{
    m_Sounds.StopMusic();
    m_FrameOverlays.LogFrameRateSummary();
    // Only what the user toggled during the run is written.
    m_FrameOverlays.WriteChangedToggle(m_Identity.strProductKey);
    m_Display.WriteChangedToggle(m_Identity.strProductKey);

    LogPrint(GlobalLog, "Deleting resources...\n");
    ReleaseScene();
    LogPrint(GlobalLog, "Delete m_pMainScene\n");
    m_pMainScene.reset();
    LogPrint(GlobalLog, "Delete sounds\n");
    m_Sounds.DeleteAll();
    m_Loading.UnregisterFromSoundLoaders();
    LogPrint(GlobalLog, "Releasing DirectSound\n");
    ReleaseDirectSound();
    LogPrint(GlobalLog, "Releasing managers\n");
    ReleaseManagers();
    LogPrint(GlobalLog, "Deleting resources completed\n");

    m_Instance.CloseEvents();
    return S_OK;
}

int CScreensaverApp::Run()
{
    const int result = CD3DApplication::Run();
    // Also after an early close, when the output never went live.
    if (IsWallpaperMode())
    {
        if (Wallpaper().IsLive())
            m_WallpaperControl.Finish();
        FinishWallpaperRun(*this);
    }
    if (m_bOpenSettingsAfterRun)
        StartSettingsAfterRun(*this);
    return result;
}
