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

std::string ToggleText(bool on)
{
    char text[16] = {};
    snprintf(text, sizeof(text), "2: %u", on ? 1u : 0u);
    return text;
}

}  // namespace

HRESULT CScreensaverApp::DestroyDeviceObjects()
{
    if (m_pMusicPlayer)
        m_pMusicPlayer->Stop(false);
    LogFrameRateSummary();
    WriteChangedToggles();

    LogPrint(GlobalLog, "Deleting resources...\n");
    ReleaseScene();
    LogPrint(GlobalLog, "Delete m_pMainScene\n");
    m_pMainScene.reset();
    LogPrint(GlobalLog, "Delete sounds\n");
    DeleteSounds();
    LogPrint(GlobalLog, "Releasing DirectSound\n");
    ReleaseDirectSound();
    LogPrint(GlobalLog, "Releasing managers\n");
    ReleaseManagers();
    LogPrint(GlobalLog, "Deleting resources completed\n");

    m_Instance.CloseEvents();
    return S_OK;
}

// All three over the frame pacer's measured spans of the run (see FrameRateSummary).
void CScreensaverApp::LogFrameRateSummary()
{
    const FrameRateSummary rates = Pacing().GetFrameRateSummary();
    if (!rates.measured)
        return;
    LogPrint(GlobalLog, "\n");
    LogPrint(GlobalLog, "Average FPS: %.1f (lowest: %.1f, highest: %.1f)\n", rates.average, rates.lowest, rates.highest);
    LogPrint(GlobalLog, "\n");
}

// Only what the user toggled during the run is written, in the settings store's integer form.
void CScreensaverApp::WriteChangedToggles()
{
    const std::string key = m_Settings.GetProductKey();
    if (m_bShowFpsChanged)
        RegistryWriteString(HKEY_LOCAL_MACHINE, key, "ShowFPS", ToggleText(m_nShowFps != 0), RegistryView::Force64);
    if (m_bWidescreenChanged)
        RegistryWriteString(HKEY_LOCAL_MACHINE, key, "WidescreenMode", ToggleText(m_bWidescreenMode),
                            RegistryView::Force64);
}

// The managers go before the device: the pools' buffers, the effects, then every device object
// gives up what it holds.
void CScreensaverApp::ReleaseManagers()
{
    CVertexBufferManager::DestroyInstance();
    CIndexBufferManager::DestroyInstance();
    EffectManager::DestroyInstance();
    if (CDeviceManager* manager = CDeviceManager::PeekInstance())
        manager->NotifyDeviceLost();
}

int CScreensaverApp::Run()
{
    const int result = CD3DApplication::Run();
    // Also after an early close, when the output never went live.
    if (IsWallpaperMode())
    {
        FinishWallpaperControl();
        FinishWallpaperRun();
    }
    if (m_bOpenSettingsAfterRun)
        StartSettingsAfterRun();
    return result;
}

// The settings program opens its dialog when started without a switch. Its path has blanks, so it
// is quoted: unquoted, a program planted at the path's first blank would run instead.
void CScreensaverApp::StartSettingsAfterRun()
{
    const std::string path = FindSettingsProgram(m_strFullProductName);
    LogPrint(GlobalLog, "Opening settings window: %s ... ", path.c_str());
    if (StartProcessAndLog(m_System, "\"" + path + "\"", kSettingsProgramWaitMilliseconds))
        return;
    m_System.OpenDocument(GetWindowsFolder() + "\\" + m_strFullProductName + ".html");
}
