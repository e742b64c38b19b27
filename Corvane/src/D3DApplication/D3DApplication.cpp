#include "Engine/D3DApplication/D3DApplication.h"

#include "Engine/Graphics/DXUtilHelpers.h"

#include "Engine/Utils/GlobalTimer.h"
#include "Engine/Utils/Log.h"

#include <cstdlib>

CD3DApplication* g_pActiveApplication = nullptr;
HINSTANCE g_hAppInstance = nullptr;

namespace
{
struct FatalErrorText
{
    HRESULT code;
    const char* text;
    // The maker's address appended after the text; null for none.
    std::string SMakerAddresses::*suffix;
    bool translated;
};

const FatalErrorText kFatalErrorTexts[] = {
    {APP_E_NO_DIRECT3D,
     "Could not initialize Direct3D. You may\nwant to check that the latest version of\nDirectX is correctly "
     "installed on your\nsystem",
     nullptr, false},
    {APP_E_NO_COMPATIBLE_DEVICES, "Could not find any compatible Direct3D devices.\nPlease refer to ",
     &SMakerAddresses::strHelpPage, true},
    {APP_E_NO_WINDOWED_MODE,
     "This sample cannot run in a desktop\nwindow with the current display settings.\nPlease change your desktop "
     "settings to a\n16- or 32-bit display mode and re-run this\nsample.",
     nullptr, false},
    {APP_E_NO_HARDWARE_DEVICE, "No hardware-accelerated Direct3D devices were found.\nPlease refer to ",
     &SMakerAddresses::strHelpPage, true},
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
    {APP_E_WALLPAPER_FAILED, "Could not initialize wallpaper mode. Please write us at ",
     &SMakerAddresses::strSupportAddress, true},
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
}  // namespace

CD3DApplication::CD3DApplication(std::string commandLine) : m_Testing(commandLine), m_Power(*this)
{
    g_pActiveApplication = this;
    // The global timer fetched below must already be the fixed-step one.
    if (m_Testing.IsOn())
        TimerMode = kTimerModeTesting;
    m_pTimer = GetGlobalTimer();
}

// The device, the Direct3D object and the windows are let go by Cleanup and Shutdown before.
CD3DApplication::~CD3DApplication()
{
    m_Statistics.Release();
    // Nothing may use the global timer once the application object is gone.
    DestroyGlobalTimers();
    m_pTimer = nullptr;
    // The clocks' testing mode belongs to the session and ends with it.
    if (m_Testing.IsOn())
        TimerMode = kTimerModeNormal;
    m_Wallpaper.Release();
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

namespace
{
std::string ComposeFatalErrorText(CD3DApplication& application, HRESULT code)
{
    const FatalErrorText& entry = FindFatalErrorText(code);
    std::string text = entry.text;
    if (entry.suffix)
        text += application.MakerAddresses().*entry.suffix;
    if (entry.translated)
        text = application.TranslateText(text);
    return text + "\n\n" + application.TranslateText("This screensaver will now exit.");
}
}  // namespace

HRESULT CD3DApplication::ShowFatalError(HRESULT code)
{
    ShowErrorBox(ComposeFatalErrorText(*this, code).c_str(), m_Windows.GetTitle());
    if (HWND window = m_Windows.GetMainWindow())
    {
        m_bRenderingActive = false;
        PostMessageA(window, WM_CLOSE, 0, 0);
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
    m_Fade.ReleaseSplash();
    if (IDirect3DDevice9* device = m_Devices.GetDevice())
    {
        ReleaseDeviceObjects();
        DestroyDeviceObjects();
        // The desktop gets the device's own gamma ramp back before anything else changes the device.
        DXUtil::RestoreGammaRamp(device);
        if (m_bResetBeforeRelease)
            device->Reset(&m_Devices.PresentParams());
        ShowWindow(m_Windows.GetMainWindow(), SW_HIDE);
        UpdateWindow(m_Windows.GetMainWindow());
        m_Devices.ReleaseSwapChains();
        m_Devices.ReleaseDeviceAndDirect3D();
    }
    LogPrint(GlobalLog, "FinalCleanup\n");
    return FinalCleanup();
}

BOOL CD3DApplication::Shutdown()
{
    DXUtil::RestoreGammaRamp(m_Devices.GetDevice());
    if (m_Devices.GetDevice() && m_bResetBeforeRelease)
        m_Devices.GetDevice()->Reset(m_Devices.GetPresentParamsArray());
    ShowWindow(m_Windows.GetMainWindow(), SW_HIDE);
    UpdateWindow(m_Windows.GetMainWindow());
    if (m_Windows.IsDwmWallpaper())
    {
        HWND progman = FindWindowA("Progman", "Program Manager");
        SendMessageA(progman, 0x052C, 13, 1);
    }
    m_Devices.ReleaseDeviceAndDirect3D();
    return DestroyWindow(m_Windows.GetMainWindow());
}

void CD3DApplication::ExitProcessNow(int exitCode)
{
    exit(exitCode);
}

void CD3DApplication::PauseGameClock(bool paused)
{
    if (paused)
        m_pTimer->Pause();
    else
        m_pTimer->Resume();
}

LRESULT CALLBACK ApplicationWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!g_pActiveApplication)
        return DefWindowProcA(window, message, wParam, lParam);
    return g_pActiveApplication->HandleMessage(window, message, wParam, lParam);
}
