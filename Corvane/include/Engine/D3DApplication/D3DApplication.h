// The renderer's application base: its windows, the Direct3D 9 object and device, the main loop
// with frame pacing, monitor power handling and the outside manager's events. One object exists per
// process; the program derives from it, overrides the virtual operations and calls Create, then Run.
#pragma once

#include <windows.h>
#include <d3d9.h>
#include <mmsystem.h>

#include <cstdint>
#include <memory>
#include <string>

#include "Engine/D3DApplication/PowerSystem.h"
#include "Engine/Graphics/ManagedTexture.h"
#include "Engine/Utils/RefCounter.h"

class CTimer;
class CMultimediaTimer;
class CRenderToTexture;
class GoogleAnalytics4;
class CDesktopRenderer;

// Start-up error codes shown by CD3DApplication::ShowFatalError.
constexpr HRESULT APP_E_NO_DIRECT3D = static_cast<HRESULT>(0x82000001);
constexpr HRESULT APP_E_NO_COMPATIBLE_DEVICES = static_cast<HRESULT>(0x82000003);
constexpr HRESULT APP_E_NO_WINDOWED_MODE = static_cast<HRESULT>(0x82000004);
constexpr HRESULT APP_E_NO_HARDWARE_DEVICE = static_cast<HRESULT>(0x82000005);
constexpr HRESULT APP_E_MISSING_FUNCTIONALITY = static_cast<HRESULT>(0x82000006);
constexpr HRESULT APP_E_NO_WINDOW_RENDERING = static_cast<HRESULT>(0x82000007);
constexpr HRESULT APP_E_NO_WINDOW_RENDERING_MODE = static_cast<HRESULT>(0x82000008);
constexpr HRESULT APP_E_MISSING_FUNCTIONALITY_MODE = static_cast<HRESULT>(0x82000009);
constexpr HRESULT APP_E_NONZERO_REFCOUNT = static_cast<HRESULT>(0x8200000A);
constexpr HRESULT APP_E_MEDIA_NOT_FOUND = static_cast<HRESULT>(0x8200000B);
constexpr HRESULT APP_E_RESET_FAILED = static_cast<HRESULT>(0x8200000C);
constexpr HRESULT APP_E_WALLPAPER_FAILED = static_cast<HRESULT>(0x8200000D);

constexpr uint32_t kMaxMonitors = 9;
constexpr uint32_t kMaxAdapters = 10;
constexpr uint32_t kMaxDevicesPerAdapter = 5;
constexpr uint32_t kMaxModesPerDevice = 150;
constexpr uint32_t kMaxSwapChains = 10;

struct MonitorRecord
{
    char szAdapterText[128];
    char szMonitorText[128];
    HMONITOR hMonitor;
    RECT rcMonitor;
    int32_t nAdapterOrdinal;
    HWND hWindow;
    uint32_t nRefreshRate;
};

struct ModeRecord
{
    uint32_t Width;
    uint32_t Height;
    D3DFORMAT Format;
    DWORD dwBehavior;
    D3DFORMAT DepthStencilFormat;
};

struct DeviceRecord
{
    D3DDEVTYPE DeviceType;
    D3DCAPS9 d3dCaps;
    const char* strDesc;
    BOOL bCanDoWindowed;
    uint32_t dwNumModes;
    ModeRecord modes[kMaxModesPerDevice];
    uint32_t dwCurrentMode;
    BOOL bWindowed;
    D3DMULTISAMPLE_TYPE MultiSampleType;
};

struct AdapterRecord
{
    D3DADAPTER_IDENTIFIER9 d3dAdapterIdentifier;
    D3DDISPLAYMODE d3ddmDesktop;
    uint32_t dwNumDevices;
    DeviceRecord devices[kMaxDevicesPerAdapter];
    uint32_t dwCurrentDevice;
};

struct FadeColor
{
    float r, g, b, a;
};

// 25 frames a second on monitors whose refresh rate is a multiple of 25 (0 included), else 30.
float FrameRateCapForRefreshRate(uint32_t refreshRate);
// "HAL (hw vp): <adapter>" and its kin, for the "Using device" line.
std::string DescribeDevice(D3DDEVTYPE type, DWORD behavior, const char* adapterDescription);
// The fade rectangle's vertex colour: each channel rounded to a byte, as ARGB.
DWORD FadeVertexColor(const FadeColor& color);
// The middle part of a source picture that has the target's aspect ratio.
RECT CenteredSourceRect(UINT sourceWidth, UINT sourceHeight, UINT targetWidth, UINT targetHeight);
// "<product>01.jpg": the file name of a testing session's screenshot, relative to the current folder.
std::string TestingScreenshotName(const std::string& productName, uint32_t shot);
// Switches desktop composition; false when it already was in the wanted state.
bool SetDesktopComposition(uint32_t wanted);

class CD3DApplication;
extern CD3DApplication* g_pActiveApplication;
extern HINSTANCE g_hAppInstance;

LRESULT CALLBACK ApplicationWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

class CD3DApplication
{
public:
    explicit CD3DApplication(std::string commandLine);
    CD3DApplication(const CD3DApplication&) = delete;
    CD3DApplication& operator=(const CD3DApplication&) = delete;

    // Derived-class hooks, in the order the engine declares them; the shell extends the list.
    virtual HRESULT PrepareDeviceCreation();
    virtual HRESULT AcceptDevice(D3DCAPS9* caps, DWORD behavior, D3DFORMAT format);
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
    virtual void SelectDisplayMode(uint32_t adapter);
    virtual HRESULT Create(HINSTANCE instance);
    virtual int Run();
    virtual int RunTestingMode();
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    virtual ~CD3DApplication();
    virtual std::string TranslateText(std::string text);
    virtual void OnMonitorPower(bool on);
    virtual void OnResumeFromSuspend();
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

    HRESULT Cleanup();
    BOOL Shutdown();
    HRESULT ShowFatalError(HRESULT code);

    // Monitors and display modes.
    void EnumerateMonitors();
    uint32_t FindDisplayMode(uint32_t adapter, const D3DDISPLAYMODE& mode) const;
    uint32_t FindLargestDisplayMode(uint32_t adapter) const;

    // Device enumeration and creation.
    HRESULT EnumerateDevices();
    bool FindDepthStencilFormat(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat,
                                D3DFORMAT* depthStencilFormat);
    HRESULT CreateDevices();
    uint32_t LogTextureFormats(DWORD usage, D3DFORMAT adapterFormat);
    uint32_t LogDepthStencilFormats(D3DFORMAT adapterFormat);
    void LogAdapterIdentifier(D3DADAPTER_IDENTIFIER9 identifier);
    // The selected monitor's adapter memory in bytes, else DirectDraw's total video memory.
    uint32_t GetVideoMemory();

    // Main loop and presentation.
    HRESULT ProcessFrame();
    HRESULT Present();
    HRESULT CopyToSecondaryMonitors();
    void SleepPrecise(DWORD milliseconds);
    void DrawFadeRect(IDirect3DDevice9* device, const FadeColor& color, float width, float height);
    // Wallpaper mode draws the frame into the wallpaper target; a target that cannot be set turns the
    // wallpaper output off.
    void SetWallpaperRenderTarget();
    // The splash in place of the fade rectangle: false when there is none to draw.
    bool DrawSplash();
    void ReleaseSplash();

    // The system calls of power handling; tests put a recording one in.
    void SetPowerSystem(IPowerSystem* system) { m_pPowerSystem = system; }

    // The state below is read and set by the screensaver shell and the product as well.
    // Mode and wallpaper.
    bool m_bWallpaperMode = false;
    bool m_bWallpaperOutputLive = false;
    bool m_bDwmWallpaper = false;
    bool m_bLayeredDesktop = false;
    CountedRef<CManagedTexture> m_pWallpaperTarget;
    CountedRef<CManagedTexture> m_pOverlayTarget;
    // Owned by the shell's wallpaper path.
    CDesktopRenderer* m_pDesktopRenderer = nullptr;
    HWND m_hWallpaperParent = nullptr;

    // Windows.
    HWND m_hMainWindow = nullptr;
    HWND m_hFocusWindow = nullptr;
    const char* m_pszWindowTitle = "D3D9 Application";
    uint32_t m_nWindowWidth = 400;
    uint32_t m_nWindowHeight = 300;
    DWORD m_dwMainWindowStyle = 0;
    RECT m_rcMainWindow = {};
    RECT m_rcMainClient = {};
    MonitorRecord m_Monitors[kMaxMonitors] = {};
    uint32_t m_nMonitors = 0;
    uint32_t m_nCurMonitor = 0;
    bool m_bMultiMonitorMode = false;
    bool m_bShowBlackScreens = true;

    // Direct3D.
    IDirect3D9* m_pD3D = nullptr;
    IDirect3DDevice9* m_pd3dDevice = nullptr;
    std::unique_ptr<AdapterRecord[]> m_Adapters;
    uint32_t m_nAdapters = 0;
    D3DCAPS9 m_DeviceCaps = {};
    D3DPRESENT_PARAMETERS m_PresentParams = {};
    D3DPRESENT_PARAMETERS* m_pPresentParamsArray = &m_PresentParams;
    D3DSURFACE_DESC m_BackBufferDesc = {};
    char m_szDeviceDescription[90] = {};
    uint16_t m_nSwapChains = 0;
    IDirect3DSwapChain9* m_pSwapChains[kMaxSwapChains] = {};
    float m_fScreenScaleX = 0;
    float m_fScreenScaleY = 0;
    bool m_bUseDepthBuffer = true;
    uint32_t m_nMinDepthBits = 16;
    uint32_t m_nMinStencilBits = 0;
    bool m_bShowCursorFullscreen = false;
    bool m_bHwVpNeedsVertexShaders = true;
    uint32_t m_nMinPixelShaderVersion = 0;
    bool m_bAntialiasing = false;
    uint32_t m_nAntialiasingQuality = 1;
    bool m_bVSync = true;
    uint32_t m_nVideoMemory = static_cast<uint32_t>(-1);

    // Run state and frame pacing.
    bool m_bRenderingActive = false;
    bool m_bStarted = false;
    bool m_bWindowedMode = false;
    bool m_bAnimate = true;
    bool m_bStepOnce = false;
    float m_fMaxFrameRate = 100000;
    float m_fRefreshRate = 30;
    float m_fFrameRate = 0;
    uint32_t m_nFramesRendered = 0;
    UINT m_uTimerPeriod = 0;
    CTimer* m_pTimer = nullptr;
    std::unique_ptr<CMultimediaTimer> m_pStatisticsClock;
    float m_fFadeLevel = 1.0f;
    FadeColor m_FadeColor = {0, 0, 0, 0};
    // Owned by the splash output of the frame step.
    CRenderToTexture* m_pSplash = nullptr;
    bool m_bResetBeforeRelease = false;
    std::shared_ptr<GoogleAnalytics4> m_pStatistics;
    float m_fLastStatisticsHit = 0;
    std::string m_strStatisticsPage;

    // Power management and the outside manager's events.
    HANDLE m_hMonitorPowerTimerStopEvent = nullptr;
    HANDLE m_hMonitorPowerTimerStartEvent = nullptr;
    HANDLE m_hMonitorPowerTimerRestartEvent = nullptr;
    HANDLE m_hMonitorPowerOffEvent = nullptr;
    HPOWERNOTIFY m_hPowerNotify = nullptr;
    HANDLE m_hMonitorDevice = INVALID_HANDLE_VALUE;
    bool m_bMonitorOn = true;
    uint32_t m_bMonitorOffByApp = 0;
    uint32_t m_nMonitorOffTimeout = 0;
    float m_fMonitorOffCountdown = 0;
    uint32_t m_nSuspendTimeout = 0;
    float m_fSuspendCountdown = 0;
    uint32_t m_bDisableMonitorSleep = 0;

    // Testing mode.
    bool m_bTestingMode = false;
    uint32_t m_nTestShots = 0;
    uint32_t m_nTestFirstDelay = 0;
    uint32_t m_nTestInterval = 0;

protected:
    // Steps of Create, each in the file of its concern.
    float MeasureIdleSeconds();
    HRESULT CreateMainWindow(HINSTANCE instance);
    HWND CreateMonitorWindow(const MonitorRecord& monitor, HINSTANCE instance);
    void ReportNoUsableDevice();
    // The Direct3D object of Create; tests hand in their own.
    virtual IDirect3D9* CreateDirect3D();
    void LogCapabilities();
    HRESULT EnumerateAdapter(UINT ordinal);
    HRESULT CreateMultiMonitorFallbacks(HRESULT result, D3DDEVTYPE type, DWORD behavior);
    HRESULT CreateSingleDeviceFallbacks(HRESULT result, D3DDEVTYPE type, DWORD behavior);
    HRESULT FinishDeviceCreation(D3DDEVTYPE type, DWORD behavior);
    void PrepareMultiMonitorTargets(const ModeRecord& mode);
    void UseClassCursorOnDevice();
    HWND FindMonitorWindow(int32_t adapterOrdinal) const;
    void CreateOtherMonitorWindows();
    void ShowOtherMonitorWindows();
    void FailDeviceCreation(HRESULT result);
    void ReleaseSwapChains();
    void ReleaseDeviceAndDirect3D();
    void ReleaseWallpaperTargets();
    std::string ComposeFatalErrorText(HRESULT code);
    // Logs the internal error and calls FatalErrorHook when it is set.
    void RaiseInternalError(const char* sourcePath, unsigned line);
    void EndProcess(int exitCode);
    // The display devices and monitors as Windows reports them; tests describe other desktops.
    virtual bool EnumDisplayDevice(const char* deviceName, DWORD index, DISPLAY_DEVICEA* device);
    virtual bool ReadDisplaySettings(const char* deviceName, DEVMODEA* settings);
    virtual HMONITOR FindMonitor(const RECT& rect);
    // Seams for tests: the error box waits for a person, and ending the process ends the test.
    virtual void ShowErrorBox(const char* text, const char* caption);
    virtual void ExitProcessNow(int exitCode);

    // Power handling.
    void SetUpPowerManagement(float idleSeconds);
    void SetUpWallpaperPower();
    void SetUpScreensaverPower(float idleSeconds);
    void RunMonitorCountdown();
    void RunSuspendCountdown();
    void SwitchMonitorOff();
    void BlackenPicture();
    void OnUserActivity(HWND window);
    LRESULT OnPowerBroadcast(HWND window, WPARAM wParam, LPARAM lParam);
    void OnMonitorPowerSetting(bool on);
    void FollowMonitorPower(bool on);

    // Window messages.
    LRESULT HandleWallpaperWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT CloseWindowAndQuit(HWND window);
    void RunIdlePass();
    void KeepStatisticsAlive();
    void CountFrameRate();
    bool DispatchWaitingMessages();

    IPowerSystem& Power() const { return *m_pPowerSystem; }

    IPowerSystem* m_pPowerSystem;
    // Windows reports where the cursor is with every WM_MOUSEMOVE, also without a move.
    bool m_bCursorPositionKnown = false;
    POINT m_LastCursorPosition = {};
    bool m_bMonitorCountdownStarted = false;
    float m_fLastStopwatchReading = 0;
    bool m_bSuspendCountdownStarted = false;
    DWORD m_dwLastSuspendTick = 0;
    // The loop's pacing state (one application object per process).
    bool m_bFramePending = true;
    bool m_bFrameFailed = false;
    bool m_bFirstFrame = true;
    std::unique_ptr<CMultimediaTimer> m_pFrameClock;
    std::unique_ptr<CMultimediaTimer> m_pFrameRateClock;
    float m_fLastFrameRateUpdate = 0;
    uint32_t m_nFramesSinceRateUpdate = 0;
};
