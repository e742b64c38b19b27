// The renderer's application for its two modes: the screensaver (full screen, ended by the user)
// and the animated wallpaper ("/w"). A thin class over the framework and the shell's components,
// each owning one concern: the instance guard (one instance a mode), the settings with language
// and translation, the program files, the on-screen overlay with the tuning tree, and the system
// seam through which processes are started and ended. The product derives from it and supplies the
// scene (InitScene, RenderScene, ReleaseScene), the frame update and its default settings. The
// entry point:
//   CPondwickApp application(commandLine);   // the entry point's own line, without the program
//   int result = 0;
//   if (SUCCEEDED(application.Create(instance))) result = application.Run();
//   application.Shutdown();
#pragma once

#include "Engine/D3DApplication/D3DApplication.h"
#include "Engine/Shell/InstanceGuard.h"
#include "Engine/Shell/ProgramFiles.h"
#include "Engine/Shell/ShellOverlay.h"
#include "Engine/Shell/ShellSettings.h"
#include "Engine/Shell/ShellSystem.h"
#include "Engine/Utils/LocalTimer.h"
#include "Engine/Utils/TuningControl.h"

#include <memory>
#include <string>
#include <vector>

class CMusicPlayer;
class Node;
class Scene;
class SoundObject;

class CScreensaverApp : public CD3DApplication, public TuningControl::CChangeHandler
{
public:
    // commandLine is the entry point's own line, without the program path: "/w" and "/a" are
    // looked for only there. The system calls go through system (tests give their own).
    explicit CScreensaverApp(std::string commandLine, IShellSystem& system = GetRealShellSystem());
    ~CScreensaverApp() override;

    // Framework operations.
    HRESULT InitApplication() override;
    HRESULT InitDeviceObjects() override;
    HRESULT RestoreDeviceObjects() override;
    HRESULT UpdateFrame() override = 0;
    HRESULT RenderFrame() override;
    HRESULT DestroyDeviceObjects() override;
    void OnIdle() override;
    // Special switches, one instance a mode, log, settings, tuning tree, then the framework's start.
    // E_FAIL when an instance of the same mode did not end in time.
    HRESULT Create(HINSTANCE instance) override;
    // The main loop, then what follows it: the wallpaper's desktop given back and the settings
    // program started when the user asked for it.
    int Run() override;
    std::string TranslateText(std::string text) override;
    std::string GetProductName() override { return m_strProductName; }
    std::string GetProductId() override { return m_strProductId; }
    std::string GetProductVersion() override { return m_strVersion; }
    std::string GetLanguage() override;
    std::string GetBuildHash() override;
    void StartUsageStatistics() override;

    // The shell's own operations.
    virtual std::string FindProgramFile(const std::string& name);
    virtual std::string GetScenePackDirectory();
    // The product loads its scene (the device and the overlay font exist).
    virtual HRESULT InitScene() = 0;
    virtual void InitSounds();
    // Declares the defaults (SetDefaultSettings) and reads the product key over them. Always 0.
    virtual HRESULT ReadSettings();
    virtual void SetDefaultSettings();
    virtual void DeleteSounds();
    // The product frees its scene-dependent objects; the scene itself is deleted after.
    virtual void ReleaseScene() = 0;
    // The product draws one frame between the shell's clear and its overlays.
    virtual void RenderScene() = 0;
    virtual void ApplyTextureFiltering();
    void OnParameterChanged(const std::string& path, const float& value) override;

    // Resets the device to the window's client size; offered for the product, the shell does not
    // call it.
    void ResizeDevice();
    // Clears the active flag and closes the window: the run ends.
    void CloseRenderer();

    // Components.
    CShellSettings& Settings() { return m_Settings; }
    Node& SettingsValues() { return m_Settings.Values(); }
    CInstanceGuard& Instance() { return m_Instance; }
    CShellOverlay& Overlay() { return m_Overlay; }
    TuningControl& Tuning() { return m_Overlay.m_TuningControl; }
    IShellSystem& System() { return m_System; }

    bool IsAutorunSwitch() const { return m_bAutorunSwitch; }
    // The user asked to open the settings program once the run is over.
    void SetOpenSettingsAfterRun(bool open) { m_bOpenSettingsAfterRun = open; }

protected:
    // Product texts; the product's constructor replaces them.
    std::string m_strProductName = "Simple";
    std::string m_strFullProductName = m_strProductName + " 3D Screensaver";
    std::string m_strWallpaperTitle;
    std::string m_strProductId = "simple";
    std::string m_strVersion;
    std::string m_strBuildHash;

    std::unique_ptr<Scene> m_pMainScene;
    std::unique_ptr<CMusicPlayer> m_pMusicPlayer;
    // The shell's sounds, deleted with DeleteSounds.
    std::vector<std::unique_ptr<SoundObject>> m_Sounds;
    bool m_bSoundReady = false;
    bool m_bMusicReady = false;
    CLocalTimer m_FrameClock;

    // Frame statistics of the run, written as the frame-rate summary at teardown.
    uint32_t m_nFrameCount = 0;
    float m_fLowestFps = 0;
    float m_fHighestFps = 0;
    float m_fFirstFrameTime = 0;

    // The user's toggles, written back at teardown only when changed.
    uint32_t m_nShowFps = 0;
    bool m_bShowFpsChanged = false;
    bool m_bWidescreenMode = false;
    bool m_bWidescreenChanged = false;
    bool m_bFpsDisplayDisabled = true;

    UINT m_uReloadRegInfoMessage = 0;
    // The background colour RenderFrame clears to; the product may change it each frame.
    D3DCOLOR m_ClearColor = D3DCOLOR_XRGB(0, 0, 0);

    // Framework seams, routed through the shell's system calls.
    void ShowErrorBox(const char* text, const char* caption) override;
    void ExitProcessNow(int exitCode) override;

private:
    // Steps of Create.
    void HandleMissingResourceSwitch(const std::string& processLine);
    void HandleErrorReportSwitch(const std::string& processLine);
    void InstallErrorReportSentHook();
    void InstallCrashHandling();
    // Hands the log and the minidump of the previous run to the error report; ends the process.
    void OfferErrorReport(const std::vector<std::string>& files);
    void MakeWindowTitle();
    void OpenLog();
    void CopySettingsIntoFramework();
    // Steps of Run and of the teardown.
    void StartSettingsProgram();
    void LogFrameRateSummary();
    void WriteChangedToggles();
    void ReleaseManagers();
    // Wallpaper pause and resume around a running screensaver.
    void CheckWallpaperPause();

    // The user's desktop behind the wallpaper (ScreensaverWallpaper.cpp): a desktop that an
    // earlier run left replaced is given back at the start, the output replaces it once the device
    // exists, and every end (the normal one, an early one, a crash) gives it back.
    void PrepareWallpaperDesktop();
    void SetUpWallpaperOutput();
    void FinishWallpaperRun();
    void RestoreWallpaperBeforeExit();

    IShellSystem& m_System;
    CShellSettings m_Settings{m_strFullProductName};
    CInstanceGuard m_Instance;
    CShellOverlay m_Overlay{[this] { SetRenderingActive(false); }};
    std::string m_strWindowTitle;
    bool m_bAutorunSwitch = false;
    bool m_bOpenSettingsAfterRun = false;
    bool m_bWallpaperPaused = false;
    bool m_bWallpaperCheckStarted = false;
    DWORD m_dwLastWallpaperCheck = 0;
};
