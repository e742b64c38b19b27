#include "Engine/D3DApplication/D3DApplication.h"

#include "Engine/D3DApplication/GoogleAnalytics4.h"
#include "Engine/Utils/ClockTimers.h"
#include "Engine/Utils/GlobalTimer.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/TimeSource.h"
#include "TestingOption.h"

#include <cstdlib>

CD3DApplication* g_pActiveApplication = nullptr;
HINSTANCE g_hAppInstance = nullptr;

namespace
{
const char kEventStopTimer[] = "Brightmoor screensaver manager event stop timer";
const char kEventStartTimer[] = "Brightmoor screensaver manager event start timer";
const char kEventRestartTimer[] = "Brightmoor screensaver manager event restart timer";
const char kEventMonitorPowerOff[] = "Brightmoor screensaver manager event monitor power off";

const char kHelpPage[] = "https://www.brightmoor.com/support/pondwick";
const char kSupportAddress[] = "support@brightmoor.com";

struct FatalErrorText
{
    HRESULT code;
    const char* text;
    // Appended after the text (the maker's addresses); null for none.
    const char* suffix;
    bool translated;
};

const FatalErrorText kFatalErrorTexts[] = {
    {APP_E_NO_DIRECT3D,
     "Could not initialize Direct3D. You may\nwant to check that the latest version of\nDirectX is correctly "
     "installed on your\nsystem",
     nullptr, false},
    {APP_E_NO_COMPATIBLE_DEVICES, "Could not find any compatible Direct3D devices.\nPlease refer to ", kHelpPage,
     true},
    {APP_E_NO_WINDOWED_MODE,
     "This sample cannot run in a desktop\nwindow with the current display settings.\nPlease change your desktop "
     "settings to a\n16- or 32-bit display mode and re-run this\nsample.",
     nullptr, false},
    {APP_E_NO_HARDWARE_DEVICE, "No hardware-accelerated Direct3D devices were found.\nPlease refer to ", kHelpPage,
     true},
    {APP_E_MISSING_FUNCTIONALITY,
     "This program requires functionality that is\nnot available on your Direct3D hardware\naccelerator.", nullptr,
     false},
    {APP_E_NO_WINDOW_RENDERING, "Your Direct3D hardware accelerator cannot\nrender into a window.\n", nullptr, false},
    {APP_E_NO_WINDOW_RENDERING_MODE,
     "Your Direct3D hardware accelerator cannot\nrender into a window with the current\ndesktop display settings.\n",
     nullptr, false},
    {APP_E_MISSING_FUNCTIONALITY_MODE,
     "This sample requires functionality that is\nnot available on your Direct3D hardware\naccelerator with the "
     "current desktop display\nsettings.\n",
     nullptr, false},
    {APP_E_NONZERO_REFCOUNT,
     "A D3D object has a non-zero reference\ncount (meaning things were not properly\ncleaned up).", nullptr, false},
    {APP_E_MEDIA_NOT_FOUND, "Could not load required media.", nullptr, false},
    {APP_E_RESET_FAILED, "Could not reset the Direct3D device.", nullptr, false},
    {APP_E_WALLPAPER_FAILED, "Could not initialize wallpaper mode. Please write us at ", kSupportAddress, true},
    {E_OUTOFMEMORY, "Not enough memory.", nullptr, true},
    {D3DERR_OUTOFVIDEOMEMORY, "Not enough video memory for selected mode.", nullptr, true},
};
const FatalErrorText kGenericError = {
    S_OK, "Generic application error. Enable\ndebug output for detailed information.", nullptr, false};

const FatalErrorText& FindFatalErrorText(HRESULT code)
{
    for (const FatalErrorText& entry : kFatalErrorTexts)
    {
        if (entry.code == code)
            return entry;
    }
    return kGenericError;
}

HANDLE OpenManagerEvent(DWORD access, const char* name)
{
    return OpenEventA(access, FALSE, name);
}

void CloseIfOpen(HANDLE handle)
{
    if (handle)
        CloseHandle(handle);
}
}  // namespace

CD3DApplication::CD3DApplication(std::string commandLine)
    : m_Adapters(new AdapterRecord[kMaxAdapters]()), m_pPowerSystem(&GetRealPowerSystem())
{
    g_pActiveApplication = this;

    const TestingOption testing = ParseTestingOption(commandLine);
    if (testing.bFound)
    {
        m_bTestingMode = true;
        m_nTestShots = testing.nShots;
        m_nTestFirstDelay = testing.nFirstDelay;
        m_nTestInterval = testing.nInterval;
        // The global timer fetched below must already be the fixed-step one.
        TimerMode = kTimerModeTesting;
    }

    m_pTimer = GetGlobalTimer();
    m_pStatisticsClock = std::make_unique<CMultimediaTimer>();

    m_hMonitorPowerTimerStopEvent = OpenManagerEvent(EVENT_MODIFY_STATE, kEventStopTimer);
    m_hMonitorPowerTimerStartEvent = OpenManagerEvent(EVENT_MODIFY_STATE, kEventStartTimer);
    m_hMonitorPowerTimerRestartEvent = OpenManagerEvent(EVENT_MODIFY_STATE, kEventRestartTimer);
    m_hMonitorPowerOffEvent = OpenManagerEvent(SYNCHRONIZE, kEventMonitorPowerOff);
}

CD3DApplication::~CD3DApplication()
{
    CloseIfOpen(m_hMonitorPowerTimerStopEvent);
    CloseIfOpen(m_hMonitorPowerTimerStartEvent);
    CloseIfOpen(m_hMonitorPowerTimerRestartEvent);
    CloseIfOpen(m_hMonitorPowerOffEvent);
    if (m_hPowerNotify && Power().UnregisterPowerNotification(m_hPowerNotify))
        m_hPowerNotify = nullptr;
    if (m_hMonitorDevice != INVALID_HANDLE_VALUE)
    {
        CloseHandle(m_hMonitorDevice);
        m_hMonitorDevice = INVALID_HANDLE_VALUE;
    }
    m_strStatisticsPage.clear();
    m_pStatistics.reset();
    m_pStatisticsClock.reset();
    // Nothing may use the global timer once the application object is gone.
    DestroyGlobalTimers();
    m_pTimer = nullptr;
    ReleaseWallpaperTargets();
    if (g_pActiveApplication == this)
        g_pActiveApplication = nullptr;
}

HRESULT CD3DApplication::PrepareDeviceCreation() { return S_OK; }
HRESULT CD3DApplication::AcceptDevice(D3DCAPS9*, DWORD, D3DFORMAT) { return S_OK; }
HRESULT CD3DApplication::InitApplication() { return S_OK; }
HRESULT CD3DApplication::InitDeviceObjects() { return S_OK; }
HRESULT CD3DApplication::RestoreDeviceObjects() { return S_OK; }
HRESULT CD3DApplication::UpdateFrame() { return S_OK; }
HRESULT CD3DApplication::RenderFrame() { return S_OK; }
HRESULT CD3DApplication::ReleaseDeviceObjects() { return S_OK; }
HRESULT CD3DApplication::DestroyDeviceObjects() { return S_OK; }
HRESULT CD3DApplication::FinalCleanup() { return S_OK; }
void CD3DApplication::OnIdle() {}
void CD3DApplication::SelectDisplayMode(uint32_t) {}
std::string CD3DApplication::TranslateText(std::string text) { return text; }
void CD3DApplication::OnMonitorPower(bool) {}
void CD3DApplication::OnResumeFromSuspend() {}
std::string CD3DApplication::GetProductName() { return "Undefined"; }
std::string CD3DApplication::GetProductId() { return "Undefined"; }
std::string CD3DApplication::GetProductVersion() { return "0.0.0"; }
std::string CD3DApplication::GetLanguage() { return "en"; }
std::string CD3DApplication::GetBuildHash() { return std::string(); }

std::string CD3DApplication::ComposeFatalErrorText(HRESULT code)
{
    const FatalErrorText& entry = FindFatalErrorText(code);
    std::string text = entry.text;
    if (entry.suffix)
        text += entry.suffix;
    if (entry.translated)
        text = TranslateText(text);
    return text + "\n\n" + TranslateText("This screensaver will now exit.");
}

HRESULT CD3DApplication::ShowFatalError(HRESULT code)
{
    ShowErrorBox(ComposeFatalErrorText(code).c_str(), m_pszWindowTitle);
    if (m_hMainWindow)
    {
        m_bRenderingActive = false;
        PostMessageA(m_hMainWindow, WM_CLOSE, 0, 0);
    }
    return code;
}

void CD3DApplication::ShowErrorBox(const char* text, const char* caption)
{
    MessageBoxA(nullptr, text, caption, MB_ICONERROR);
}

HRESULT CD3DApplication::Cleanup()
{
    GlobalLog.SetLineLimit(-1);
    m_bRenderingActive = false;
    m_bStarted = false;
    // A run that ends during the fade still owns its splash, whose textures must go before the device.
    ReleaseSplash();
    if (m_pd3dDevice)
    {
        ReleaseDeviceObjects();
        DestroyDeviceObjects();
        if (m_bResetBeforeRelease)
            m_pd3dDevice->Reset(&m_PresentParams);
        ShowWindow(m_hMainWindow, SW_HIDE);
        UpdateWindow(m_hMainWindow);
        ReleaseSwapChains();
        ReleaseDeviceAndDirect3D();
    }
    LogPrint(GlobalLog, "FinalCleanup\n");
    return FinalCleanup();
}

BOOL CD3DApplication::Shutdown()
{
    if (m_pd3dDevice && m_bResetBeforeRelease)
        m_pd3dDevice->Reset(m_pPresentParamsArray);
    ShowWindow(m_hMainWindow, SW_HIDE);
    UpdateWindow(m_hMainWindow);
    if (m_bDwmWallpaper)
    {
        HWND progman = FindWindowA("Progman", "Program Manager");
        SendMessageA(progman, 0x052C, 13, 1);
    }
    ReleaseDeviceAndDirect3D();
    return DestroyWindow(m_hMainWindow);
}

void CD3DApplication::ReleaseDeviceAndDirect3D()
{
    LogPrint(GlobalLog, "Release m_pd3dDevice\n");
    if (m_pd3dDevice)
    {
        m_pd3dDevice->Release();
        m_pd3dDevice = nullptr;
    }
    LogPrint(GlobalLog, "Release m_pD3D\n");
    if (m_pD3D)
    {
        m_pD3D->Release();
        m_pD3D = nullptr;
    }
}

void CD3DApplication::ReleaseSwapChains()
{
    for (IDirect3DSwapChain9*& chain : m_pSwapChains)
    {
        if (chain)
            chain->Release();
        chain = nullptr;
    }
    m_nSwapChains = 0;
    if (m_pPresentParamsArray != &m_PresentParams)
        delete[] m_pPresentParamsArray;
    m_pPresentParamsArray = &m_PresentParams;
}

void CD3DApplication::ReleaseWallpaperTargets()
{
    m_pOverlayTarget.Reset();
    // The desktop renderer belongs to the shell's wallpaper path, which frees it in its clean-up.
    m_pDesktopRenderer = nullptr;
    m_pWallpaperTarget.Reset();
}

void CD3DApplication::RaiseInternalError(const char* sourcePath, unsigned line)
{
    LogInternalError(sourcePath, line);
    if (FatalErrorHook)
        FatalErrorHook();
}

void CD3DApplication::EndProcess(int exitCode)
{
    ExitProcessNow(exitCode);
}

void CD3DApplication::ExitProcessNow(int exitCode)
{
    exit(exitCode);
}

LRESULT CALLBACK ApplicationWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!g_pActiveApplication)
        return DefWindowProcA(window, message, wParam, lParam);
    return g_pActiveApplication->HandleMessage(window, message, wParam, lParam);
}
