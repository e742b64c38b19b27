// The renderer's application for the screensaver and the animated wallpaper ("/w"): a thin class
// over the framework and the shell's components, each reached through an accessor (instance guard,
// settings, overlay and tuning tree, sounds, input and hot keys, wallpaper control, frame overlays,
// display shape, loading progress). The product derives from it, names itself with one identity
// value and supplies the scene (InitScene, RenderScene, ReleaseScene) and the frame update:
//   CPondwickApp application(commandLine);   // the entry point's own line, without the program
//   if (SUCCEEDED(application.Create(instance))) result = application.Run();
//   application.Shutdown();
#pragma once

#include "Engine/D3DApplication/D3DApplication.h"
#include "Engine/Shell/DisplayShape.h"
#include "Engine/Shell/FrameOverlays.h"
#include "Engine/Shell/InstanceGuard.h"
#include "Engine/Shell/LoadingProgress.h"
#include "Engine/Shell/ProductIdentity.h"
#include "Engine/Shell/ShellInput.h"
#include "Engine/Shell/ShellOverlay.h"
#include "Engine/Shell/ShellSettings.h"
#include "Engine/Shell/ShellSounds.h"
#include "Engine/Shell/ShellSystem.h"
#include "Engine/Shell/WallpaperControl.h"

#include <memory>

class Scene;

class CScreensaverApp : public CD3DApplication, public TuningControl::CChangeHandler
{
public:
    // commandLine is the entry point's own line, without the program path: "/w" and "/a" are
    // looked for only there. The system calls go through system (tests give their own).
    CScreensaverApp(std::string commandLine, SProductIdentity identity, IShellSystem& system = GetRealShellSystem());
    ~CScreensaverApp() override;

    // Framework operations.
    HRESULT InitApplication() override;
    HRESULT InitDeviceObjects() override;
    HRESULT RestoreDeviceObjects() override;
    HRESULT UpdateFrame() override = 0;
    HRESULT RenderFrame() override;
    HRESULT DestroyDeviceObjects() override;
    void OnIdle() override;
    // Special switches, one instance a mode, log, settings, tuning tree, the framework's start;
    // E_FAIL when an instance of the same mode did not end in time (Instance() has the exit code).
    HRESULT Create(HINSTANCE instance) override;
    // The main loop, then the wallpaper's desktop given back and the settings program started.
    int Run() override;
    // Which input ends the screensaver (never the wallpaper), the tray commands, the reload message.
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    // The monitor's mode: the desktop's (asked for, or the wallpaper), else the settings'.
    void SelectDisplayMode(uint32_t adapter) override;
    std::string TranslateText(std::string text) override;
    std::string GetProductName() override { return m_Identity.strName; }
    std::string GetProductId() override { return m_Identity.strId; }
    std::string GetProductVersion() override { return m_Identity.strVersion; }
    std::string GetLanguage() override;
    std::string GetBuildHash() override;
    void OnParameterChanged(const std::string& path, const float& value) override;

    // What the product supplies or may replace.
    virtual HRESULT InitScene() = 0;
    // Frees the product's scene-dependent objects; the shell's scene is deleted after.
    virtual void ReleaseScene() = 0;
    virtual void RenderScene() = 0;  // between the shell's clear and its overlays
    virtual void InitSounds();
    // Declares the defaults (SetDefaultSettings), reads the product key over them. Always 0.
    virtual HRESULT ReadSettings();
    virtual void SetDefaultSettings();
    virtual void ApplyTextureFiltering();
    virtual std::string FindProgramFile(const std::string& name);
    virtual std::string GetScenePackDirectory();
    // The shell's keys: F1 help, W widescreen, F frame rate, M mute, P screenshot, S settings, F9.
    virtual bool OnHotKey(uint32_t virtualKey);
    // Adds loading steps, draws a loading frame when one is due (the 100 % one to the splash).
    virtual void DrawLoadingScreen(uint32_t stepIncrement);
    // Called while a loading frame is drawn, after the progress line and before the text.
    virtual void DrawLoadingScreenOverlay() {}
    // For products: F1 looks through "Camera01", F2 through the free-fly camera.
    virtual bool OnDebugKey(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // For products: the tuning panel's keys while "EnableControl" is on; Escape saves and ends.
    virtual bool OnTuningControlKey(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    // The shell's operations.
    void RegisterHotKeys();
    void ChooseOverlayFont();
    // Resets the device to the window's client size; offered for the product.
    void ResizeDevice();
    // Clears the active flag and closes the window: the run ends.
    void CloseRenderer();
    // Stop gives the desktop back; Start resumes (or restarts when the desktop changed under the
    // output); Restart starts a new process, which takes over, and closes this one.
    void StartWallpaper();
    void StopWallpaper();
    void RestartWallpaper();
    // The settings program with its settings switch ("Settings..."); not waited for.
    void StartSettingsProgram();
    // The background colour RenderFrame clears to; the product may change it each frame.
    void SetClearColor(D3DCOLOR color) { m_ClearColor = color; }
    void SetMainScene(std::unique_ptr<Scene> scene);  // the shell's own, which the debug keys use
    // The user asked to open the settings program once the run is over.
    void SetOpenSettingsAfterRun(bool open) { m_bOpenSettingsAfterRun = open; }
    bool IsOpenSettingsAfterRun() const { return m_bOpenSettingsAfterRun; }
    bool IsAutorunSwitch() const { return m_bAutorunSwitch; }
    UINT GetReloadSettingsMessage() const { return m_uReloadSettingsMessage; }

    // Components.
    const SProductIdentity& Identity() const { return m_Identity; }
    CShellSettings& Settings() { return m_Settings; }
    Node& SettingsValues() { return m_Settings.Values(); }
    CInstanceGuard& Instance() { return m_Instance; }
    CShellOverlay& Overlay() { return m_Overlay; }
    TuningControl& Tuning() { return m_Overlay.m_TuningControl; }
    IShellSystem& System() { return m_System; }
    CShellSounds& Sounds() { return m_Sounds; }
    CShellInput& Input() { return m_Input; }
    CWallpaperControl& WallpaperControl() { return m_WallpaperControl; }
    CFrameOverlays& FrameOverlays() { return m_FrameOverlays; }
    CDisplayShape& Display() { return m_Display; }
    CLoadingProgress& Loading() { return m_Loading; }

protected:
    // The scene whose metre marks and camera the sounds follow: the shell's own, or the product's.
    virtual Scene* GetMainScene() const;
    // The splash target the loading screen's last frame goes to (a recording device has none).
    virtual void CreateLoadingTarget();
    void ShowErrorBox(const char* text, const char* caption) override;
    void ExitProcessNow(int exitCode) override;

private:
    SProductIdentity m_Identity;
    IShellSystem& m_System;
    CShellSettings m_Settings;
    CInstanceGuard m_Instance;
    CShellOverlay m_Overlay;
    CShellSounds m_Sounds;
    CShellInput m_Input;
    CWallpaperControl m_WallpaperControl;
    CFrameOverlays m_FrameOverlays;
    CDisplayShape m_Display;
    CLoadingProgress m_Loading;
    std::unique_ptr<Scene> m_pMainScene;
    std::string m_strWindowTitle;
    D3DCOLOR m_ClearColor = D3DCOLOR_XRGB(0, 0, 0);
    UINT m_uReloadSettingsMessage = 0;
    bool m_bAutorunSwitch = false;
    bool m_bOpenSettingsAfterRun = false;
};
