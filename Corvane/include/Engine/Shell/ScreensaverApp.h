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
#include "Engine/Graphics/TextureLoading.h"
#include "Engine/Shell/DesktopWallpaperWatch.h"
#include "Engine/Shell/HotKey.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Shell/InstanceGuard.h"
#include "Engine/Shell/LoadingScreen.h"
#include "Engine/Shell/ProgramFiles.h"
#include "Engine/Shell/ShellOverlay.h"
#include "Engine/Shell/ShellSettings.h"
#include "Engine/Shell/ShellSystem.h"
#include "Engine/Shell/TrayIcon.h"
#include "Engine/Sound/SoundLoadingProgress.h"
#include "Engine/Utils/LocalTimer.h"
#include "Engine/Tuning/TuningControl.h"

#include <memory>
#include <string>
#include <vector>

class CDeviceManager;
class CMusicPlayer;
class CRenderToTexture;
class Node;
class SoundObject;

class CScreensaverApp : public CD3DApplication,
                        public TuningControl::CChangeHandler,
                        public ITextureSizeModifier,
                        public Scene::CLoadingProgressHandler,
                        public CSoundLoadingProgressHandler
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

    // Display modes, overlay font and device set-up.
    // The monitor's first device and its mode: the desktop's (asked for, or the wallpaper), else
    // the one of the settings; the formats it offers are logged.
    void SelectDisplayMode(uint32_t adapter) override;
    // The shell font, its scale and colour for the back buffer.
    void ChooseOverlayFont();
    // The monitor's shape as the user set it ("MonitorAspectRatio"); 4 takes the selected
    // monitor's desktop size.
    float GetMonitorAspectRatio();
    // Below full texture quality every texture is loaded at half width and height.
    void ModifyTextureSize(const std::string& name, uint32_t& width, uint32_t& height) override;

    // The loading screen, drawn while the scene and the sounds load (the main loop does not run
    // yet): each progress report advances it one step and takes the waiting window messages; a
    // close among them ends the process at once.
    // Adds the steps and draws a frame when one is due: the logo, the progress line, the percentage
    // and the key help; the 100 % frame goes to the splash picture when there is one.
    virtual void DrawLoadingScreen(uint32_t stepIncrement);
    // Called while a loading frame is drawn, after the progress line and before the text.
    virtual void DrawLoadingScreenOverlay();
    void OnSceneLoadingProgress(int32_t step, int32_t stepCount) override;
    void OnLoadingProgress(int step, int count) override;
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
    bool IsOpenSettingsAfterRun() const { return m_bOpenSettingsAfterRun; }

    // ---- Tray icon and wallpaper-mode control (ScreensaverTray.cpp, ScreensaverWallpaperControl.cpp,
    // ScreensaverAutorun.cpp) ----
    // The live wallpaper's tray icon, with the wallpaper title as its tip and balloon title.
    void AddTrayIcon();
    void RefreshTrayIcon();
    void RemoveTrayIcon();
    // A balloon with the translated text.
    void ShowTrayBalloon(const std::string& text, float seconds);
    // Messages of a live wallpaper before the rest of the window procedure: a new desktop picture
    // stops the output, a right click on the icon opens the menu, a new taskbar gets the icon.
    // 0 when the message is finished, -1 when the window procedure goes on with it.
    LRESULT HandleWallpaperMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // The window the menu posts its command to: the one that had the last right click.
    HWND GetTrayCommandWindow() const { return m_hTrayCommandWindow; }
    CTrayIcon& TrayIcon() { return m_TrayIcon; }
    // Stop gives the desktop back; Start resumes in place, or restarts when the desktop changed
    // under the output; Restart starts a new process, which takes over, and closes this one.
    void StartWallpaper();
    void StopWallpaper();
    void RestartWallpaper();
    bool IsWallpaperStopped() const { return !IsRenderingActive(); }
    // The watch on the desktop picture: true once for each change of the picture setting.
    void WatchDesktopWallpaper();
    bool HasDesktopWallpaperChanged();
    // The autorun value: the quoted program path and "/w"; read at start and on the settings
    // program's reload message, written only when the choice changed.
    std::string BuildAutorunCommand() const;
    void ReadAutorunValue();
    void WriteAutorunValue();
    bool GetRunAtStartup() const { return m_bRunAtStartup; }
    void SetRunAtStartup(bool on) { m_bRunAtStartup = on; }
    // The settings program with its settings switch ("Settings..."); not waited for.
    void StartSettingsProgram();

    // ---- Input, hot keys and frame overlays ----
    // The window procedure: which input ends the screensaver (never the wallpaper), the wallpaper's
    // tray commands, the settings-reload message; the rest goes to the framework.
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    // Input handlers, each true when it handled the message. Keys and buttons try the hot keys
    // first; once the first frame is drawn any other key or button closes the screensaver.
    virtual bool OnKeyOrButton(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // The first position the mouse reports is kept; any other closes, unless mouse closing is off.
    virtual bool OnMouseMove(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // WM_USER: wParam non-zero silences sounds and music, 0 gives them their volumes back.
    virtual bool OnUserMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // For products: F1 looks through "Camera01", F2 through the free-fly camera.
    virtual bool OnDebugKey(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // For products: the tuning panel's keys while "EnableControl" is on; Escape saves a changed
    // tree to "values.txt" and ends the run.
    virtual bool OnTuningControlKey(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    // Appends a hot key; the second word is not used.
    virtual void AddHotKey(uint32_t virtualKey, uint32_t unused, uint32_t message, const std::string& label,
                           const std::string& help, const CHotKey::Callback& callback, uintptr_t argument);
    // The shell's keys: F1 help, W widescreen, F frame rate, M mute, P screenshot, S settings, F9.
    void RegisterHotKeys();
    virtual bool OnHotKey(uint32_t virtualKey);
    const std::vector<CHotKey>& GetHotKeys() const { return m_HotKeys; }
    // Queues the key list into the overlay text: labels at x, help texts beside them, one line
    // each (1024 x 768 units).
    virtual void DrawHotKeyHelp(D3DCOLOR color, float x, float y, float lineHeight);
    // F1: the key list as fading captions, or, while they are all shown, their end from the bottom.
    virtual void ShowHelp();
    virtual int GetCaptionAlpha();
    // Narrow screens get larger text: the factor of the back buffer's width.
    float GetTextBucketScale();
    // Every listed sound at percent of its setting; only3D: only the sounds with 3-D control.
    virtual void SetSoundsVolume(int percent, bool only3D);
    bool IsInputArmed() const { return m_bInputArmed; }
    bool IsShowingFps() const { return m_nShowFps != 0; }

    // ---- Sounds and music (ScreensaverSounds.cpp) ----
    // A sound of the product, kept in the shell's list until DeleteSounds; never null: a sound that
    // could not be made stays in the list and plays nothing. It is read from the program's RCDATA
    // resource (by number, by name when the number is 0), from a file of the name only when no
    // such resource exists. name may be null.
    SoundObject* CreateSound(uint16_t resourceId, const char* name, bool is3D, bool frequencyControl);
    SoundObject* CreateSound(const std::string& name, bool is3D, bool frequencyControl);
    // Once a frame while sound is ready: every live sound's step, then the 3-D listener placed at
    // the current camera.
    virtual void UpdateSound();
    // The wallpaper's tray commands "Enable sounds" and "Enable music": flip the setting, mute or
    // unmute (or leave it to the next start or resume while the output is stopped or paused) and
    // write it to the product key. Main thread.
    void ToggleSoundsInWallpaper();
    void ToggleMusicInWallpaper();
    // Whether sounds, respectively music, are wanted in the wallpaper. They create no settings
    // entry, so that the tray menu's thread may call them.
    bool GetSoundsInWallpaper() const;
    bool GetMusicInWallpaper() const;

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

    // The user's toggles, written back at teardown only when changed.
    uint32_t m_nShowFps = 0;
    bool m_bShowFpsChanged = false;
    bool m_bWidescreenMode = false;
    bool m_bWidescreenChanged = false;
    bool m_bFpsDisplayDisabled = true;

    // Display shape and device set-up.
    D3DVIEWPORT9 m_FullViewport = {};
    // The full viewport letterboxed or pillarboxed to the widescreen shape.
    D3DVIEWPORT9 m_EmulatedViewport = {};
    float m_fWideAspectRatio = 1.6f;
    bool m_bUltraWideScreen = false;
    // The aspect ratio the cameras take.
    float m_fAspectRatio = 4.0f / 3.0f;
    bool m_bNoWidescreenHotKey = false;
    CDeviceManager* m_pDeviceManager = nullptr;
    float m_fGamma = 1.0f;
    int m_nFullSizeTextures = 1;
    bool m_bLoadingTargetWanted = true;

    // Loading steps reported so far, and the number the product expects before its scene loads.
    uint32_t m_nLoadingStep = 0;
    uint32_t m_nLoadingStepCount = 0;

    UINT m_uReloadRegInfoMessage = 0;
    // The background colour RenderFrame clears to; the product may change it each frame.
    D3DCOLOR m_ClearColor = D3DCOLOR_XRGB(0, 0, 0);

    // ---- Input, hot keys and frame overlays ----
    std::vector<CHotKey> m_HotKeys;
    // Input closes nothing before the first frame is drawn.
    bool m_bInputArmed = false;
    // The first mouse position of the run; -1 while unset.
    int32_t m_nFirstCursorX = -1;
    int32_t m_nFirstCursorY = -1;
    bool m_bTuningPanelAllowed = true;
    // Queues the frame's overlays into the overlay text: the tuning panel, the frame rate, the
    // captions (the overlay switches are taken at the first call).
    void QueueOverlays();

    // Framework seams, routed through the shell's system calls.
    void ShowErrorBox(const char* text, const char* caption) override;
    void ExitProcessNow(int exitCode) override;

    // ---- Sounds and music (ScreensaverSounds.cpp) ----
    // The loaded scene whose "Dummy_meter" marks and current camera the sounds follow:
    // m_pMainScene, unless the product keeps its scene elsewhere.
    virtual Scene* GetMainScene() const { return m_pMainScene.get(); }
    // Each half of InitSounds runs once a run.
    bool m_bSoundSetupPending = true;
    bool m_bMusicSetupPending = true;
    // What the wallpaper control muted for a stop or a pause and must unmute when it goes on.
    bool m_bSoundsMutedByShell = false;
    bool m_bMusicMutedByShell = false;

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
    void StartSettingsAfterRun();
    void LogFrameRateSummary();
    void WriteChangedToggles();
    void ReleaseManagers();
    // Steps of InitDeviceObjects.
    void BindDeveloperTuning();
    void SetUpViewports();
    void ChooseWidescreenMode();
    void ApplyGamma();
    void ChooseTextureQuality();
    void ApplyCustomFrameCap();
    void CreateLoadingTarget();
    // Loading screen: the window messages of a progress report, the end of the process when the
    // window is closed meanwhile, and where a finished frame goes.
    void TakeLoadingMessages();
    void EndProcessWhileLoading();
    void OutputLoadingFrame(CRenderToTexture* target);

    // The user's desktop behind the wallpaper (ScreensaverWallpaper.cpp): a desktop that an
    // earlier run left replaced is given back at the start, the output replaces it once the device
    // exists, and every end (the normal one, an early one, a crash) gives it back.
    void PrepareWallpaperDesktop();
    void SetUpWallpaperOutput();
    void FinishWallpaperRun();
    void RestoreWallpaperBeforeExit();

    // ---- Tray icon and wallpaper-mode control ----
    void SetUpWallpaperControl();
    void FinishWallpaperControl();
    void WriteAutorunOfSwitch();
    void ToggleRunAtStartup();
    // The menu's state taken here, on the main thread, and shown by the menu's own thread.
    void ShowTrayMenu();
    void ShowWallpaperStoppedBalloon();
    // Wallpaper pause and resume around a running screensaver.
    void CheckWallpaperPause();
    void ResumeWallpaperClock();
    // Sounds and music wanted in the wallpaper fall silent with a stop or a pause and come back
    // with the start or the resume.
    void MuteWallpaperSound();
    void UnmuteWallpaperSound();

    // ---- Input, hot keys and frame overlays ----
    // Clears the active flag and asks the window to close.
    void RequestClose(HWND window);
    void OnTrayCommand(WORD command);
    bool HandleScreensaverInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool ToggleWidescreen();
    bool ToggleShowFps();
    void TakeScreenshot();
    // Frame steps.
    void ClearTarget(IDirect3DDevice9* device);
    void TakeOverlaySwitches();
    void DrawTuningPanel();
    TuningControl::COverlayStyle ReadOverlayStyle();
    void DrawFrameRate();
    void DrawCaptions();

    // ---- Sounds and music (ScreensaverSounds.cpp) ----
    void SetUpSoundDevice();
    void SetUpMusicPlayer();
    void SetDistanceFactorFromScene();
    // The wallpaper starts with sounds and music muted unless the user wants them there.
    void MuteUnwantedWallpaperSound();
    // The new value of a wallpaper toggle (1 when it was off), stored in the settings tree.
    int FlipWallpaperSetting(const char* name);
    void WriteWallpaperSetting(const char* name, int value);

    IShellSystem& m_System;
    CShellSettings m_Settings{m_strFullProductName};
    CInstanceGuard m_Instance;
    CShellOverlay m_Overlay;
    std::string m_strWindowTitle;
    bool m_bAutorunSwitch = false;
    bool m_bOpenSettingsAfterRun = false;
    bool m_bWallpaperPaused = false;
    bool m_bWallpaperCheckStarted = false;
    DWORD m_dwLastWallpaperCheck = 0;
    CLoadingScreen m_LoadingScreen;

    // ---- Tray icon and wallpaper-mode control ----
    CTrayIcon m_TrayIcon;
    HWND m_hTrayCommandWindow = nullptr;
    bool m_bRunAtStartup = false;
    bool m_bRunAtStartupChanged = false;
    // The menu offers the sound and music switches; nothing changes them.
    bool m_bSoundsMenuItem = true;
    bool m_bMusicMenuItem = true;
    CDesktopWallpaperWatch m_DesktopWatch;

    // ---- Input, hot keys and frame overlays ----
    // The overlay switches and colours, taken at the first frame (the frame rate's at its first).
    bool m_bFirstFrame = true;
    bool m_bOverlaySwitchesTaken = false;
    bool m_bPanelDraw = false;
    bool m_bPanelControl = false;
    float m_fShadowShiftX = 0;
    float m_fShadowShiftY = 0;
    bool m_bFpsColorTaken = false;
    D3DCOLOR m_FpsColor = 0;
    // The F1 help on screen: its clock (made at the first F1), and where its last line would be.
    std::unique_ptr<CLocalTimer> m_pHelpClock;
    bool m_bHelpFirstTime = true;
    float m_fHelpDelay = 0;
    float m_fHelpDuration = 7.0f;
};
