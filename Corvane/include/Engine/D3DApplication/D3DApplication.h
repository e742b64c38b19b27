// The renderer's application base: one object a process, of a class derived from it that
// overrides the virtual operations; the program calls Create, then Run. It runs the start-up, the
// main loop and the window procedure, and owns its parts, each reached through an accessor (windows,
// device set-up, pacing, power, fade and splash, wallpaper output, statistics, testing, error texts).
#pragma once

#include "Engine/D3DApplication/ApplicationErrors.h"
#include "Engine/D3DApplication/DeviceSetup.h"
#include "Engine/D3DApplication/FatalErrorTexts.h"
#include "Engine/D3DApplication/FramePacer.h"
#include "Engine/D3DApplication/MonitorWindows.h"
#include "Engine/D3DApplication/PowerManager.h"
#include "Engine/D3DApplication/ScreenFade.h"
#include "Engine/D3DApplication/StatisticsSession.h"
#include "Engine/D3DApplication/TestingSession.h"
#include "Engine/D3DApplication/WallpaperOutput.h"

#include <windows.h>
#include <d3d9.h>

#include <string>

class CTimer;
class CD3DApplication;

extern CD3DApplication* g_pActiveApplication;
extern HINSTANCE g_hAppInstance;

// The parts call back through IPowerHost and IDeviceHooks, which the class implements privately.
class CD3DApplication : private IPowerHost, private IDeviceHooks
{
public:
    explicit CD3DApplication(std::string commandLine);

    // Derived-class hooks, in the order the engine declares them; the shell extends the list.
    HRESULT PrepareDeviceCreation() override;
    HRESULT AcceptDevice(D3DCAPS9* caps, DWORD behavior, D3DFORMAT format) override;
    virtual HRESULT InitApplication();
    virtual HRESULT InitDeviceObjects();
    virtual HRESULT RestoreDeviceObjects();
    virtual HRESULT UpdateFrame();
    virtual HRESULT RenderFrame();
    virtual HRESULT ReleaseDeviceObjects();
    virtual HRESULT DestroyDeviceObjects();
    virtual HRESULT FinalCleanup();
    virtual bool IsFrameDue();
    virtual bool CanRender();
    virtual void PollMonitorPower();
    virtual void OnIdle();
    void SelectDisplayMode(uint32_t adapter) override;
    virtual HRESULT Create(HINSTANCE instance);
    virtual int Run();
    virtual int RunTestingMode();
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    virtual ~CD3DApplication();
    virtual std::string TranslateText(std::string text);
    void OnMonitorPower(bool on) override;
    void OnResumeFromSuspend() override;
    virtual std::string GetProductName();
    virtual std::string GetProductId();
    virtual std::string GetProductVersion();
    virtual std::string GetLanguage();
    virtual std::string GetBuildHash();

    // The screensaver shell's services; the bases do the least the framework relies on.
    virtual void StartUsageStatistics();
    virtual void FindWallpaperWindow();
    virtual HRESULT InitWallpaperRendering();
    virtual HRESULT RenderToWallpaper();
    // The overlay shader of the wallpaper set-up, and the YCbCr pass of one wallpaper frame.
    HRESULT CreateOverlayShader();
    HRESULT ConvertWallpaperFrame();

    HRESULT Cleanup();
    BOOL Shutdown();
    HRESULT ShowFatalError(HRESULT code);

    // Steps of Create and of the loop.
    HRESULT EnumerateDevices();
    HRESULT CreateDevices();
    HRESULT ProcessFrame();
    HRESULT Present();
    HRESULT CopyToSecondaryMonitors();
    void SleepPrecise(DWORD milliseconds) override { m_Pacing.SleepPrecise(milliseconds); }

    CMonitorWindows& Windows() { return m_Windows; }
    CDeviceSetup& Devices() { return m_Devices; }
    CFramePacer& Pacing() { return m_Pacing; }
    CPowerManager& Power() { return m_Power; }
    CScreenFade& Fade() { return m_Fade; }
    CWallpaperOutput& Wallpaper() { return m_Wallpaper; }
    CStatisticsSession& Statistics() { return m_Statistics; }
    CFatalErrorTexts& FatalErrorTexts() { return m_FatalErrorTexts; }
    const CTestingSession& Testing() const { return m_Testing; }
    // The global game clock, advanced once a frame; the application frees it at its end.
    CTimer& Timer() const { return *m_pTimer; }

    bool IsRenderingActive() const { return m_bRenderingActive; }
    void SetRenderingActive(bool active) override { m_bRenderingActive = active; }
    bool IsStarted() const { return m_bStarted; }
    // The animated desktop wallpaper ("/w") rather than the screensaver.
    bool IsWallpaperMode() const { return m_bWallpaperMode; }
    void SetWallpaperMode(bool wallpaper) { m_bWallpaperMode = wallpaper; }
    // UpdateFrame runs while animating, and once after StepOnce while not.
    bool IsAnimating() const { return m_bAnimate; }
    void SetAnimate(bool animate) { m_bAnimate = animate; }
    void StepOnce() { m_bStepOnce = true; }
    // Cleanup resets the device before releasing it.
    void SetResetBeforeRelease(bool reset) { m_bResetBeforeRelease = reset; }

protected:
    HRESULT CreateMainWindow(HINSTANCE instance);
    // The Direct3D object of Create; tests hand in their own.
    virtual IDirect3D9* CreateDirect3D();
    // Seams for tests: the error box waits for a person, and ending the process ends the test.
    virtual void ShowErrorBox(const char* text, const char* caption);
    virtual void ExitProcessNow(int exitCode);
    void EndProcess(int exitCode) override { ExitProcessNow(exitCode); }

private:
    void BlackenPicture() override;
    void PauseGameClock(bool paused) override;
    HRESULT FinishDeviceCreation();
    void FailDeviceCreation(HRESULT result);
    LRESULT CloseWindowAndQuit(HWND window);
    void RunIdlePass();

    CTestingSession m_Testing;
    CMonitorWindows m_Windows;
    CDeviceSetup m_Devices;
    CFramePacer m_Pacing;
    CPowerManager m_Power;
    CScreenFade m_Fade;
    CWallpaperOutput m_Wallpaper;
    CStatisticsSession m_Statistics;
    CFatalErrorTexts m_FatalErrorTexts;
    CTimer* m_pTimer = nullptr;
    bool m_bWallpaperMode = false;
    bool m_bRenderingActive = false;
    bool m_bStarted = false;
    bool m_bAnimate = true;
    bool m_bStepOnce = false;
    bool m_bResetBeforeRelease = false;
    bool m_bFrameFailed = false;
};
