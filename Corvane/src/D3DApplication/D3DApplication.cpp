/*
 * Holds the base application object. The constructor makes it the object the window procedure
 * forwards to and picks the global timer, in fixed-step form under testing. The destructor undoes
 * both. The default hooks return S_OK or neutral values for a derived class to override.
 * ShowFatalError shows a translated message and, when a main window exists, stops rendering and
 * posts WM_CLOSE. Cleanup and Shutdown tear down the device, the Direct3D object and the window;
 * Cleanup ends in FinalCleanup and Shutdown ends in DestroyWindow.
 */
#include "Engine/D3DApplication/D3DApplication.h"

#include "Engine/Graphics/DXUtilHelpers.h"

#include "Engine/Utils/GlobalTimer.h"
#include "Engine/Utils/Log.h"

#include <cstdlib>
#include <utility>

// The window procedure forwards to this object. Each constructor overwrites it, and only the
// destructor of that same object clears it.
CD3DApplication* g_pActiveApplication = nullptr;
HINSTANCE g_hAppInstance = nullptr;

// m_Power is given a reference to this object while the object is still being constructed.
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
    // The check stops an older object's destruction from clearing the pointer that a newer object
    // set.
    if (g_pActiveApplication == this)
        g_pActiveApplication = nullptr;
}

// Each default returns S_OK or does nothing, so start-up and the frame loop proceed unchanged when
// a derived class overrides none of them.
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
// Text passes through unchanged unless a derived class translates it.
std::string CD3DApplication::TranslateText(std::string text) { return text; }
void CD3DApplication::OnMonitorPower(bool) {}
void CD3DApplication::OnResumeFromSuspend() {}
std::string CD3DApplication::GetProductName() { return "Undefined"; }
std::string CD3DApplication::GetProductId() { return "Undefined"; }
std::string CD3DApplication::GetProductVersion() { return "0.0.0"; }
std::string CD3DApplication::GetLanguage() { return "en"; }
std::string CD3DApplication::GetBuildHash() { return std::string(); }

HRESULT CD3DApplication::ShowFatalError(HRESULT code)
{
    // The lambda routes the composed lines through the virtual TranslateText, so a derived class's
    // translation applies to the message.
    const std::string text =
        m_FatalErrorTexts.Compose(code, [this](std::string line) { return TranslateText(std::move(line)); });
    ShowErrorBox(text.c_str(), m_Windows.GetTitle());
    // Without a main window, for example when Direct3D creation fails early in Create, only the
    // box is shown and the caller decides how to stop.
    if (HWND window = m_Windows.GetMainWindow())
    {
        m_bRenderingActive = false;
        PostMessageA(window, WM_CLOSE, 0, 0);
    }
    // The code is returned so that callers can write return ShowFatalError(code).
    return code;
}

void CD3DApplication::ShowErrorBox(const char* text, const char* caption)
{
    // The box has no owner window, so it can appear even when the main window is missing or
    // hidden.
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
        // Derived objects are released and then destroyed while the device they belong to still
        // exists.
        ReleaseDeviceObjects();
        DestroyDeviceObjects();
        // The desktop gets the device's own gamma ramp back before anything else changes the device.
        DXUtil::RestoreGammaRamp(device);
        if (m_bResetBeforeRelease)
            device->Reset(&m_Devices.PresentParams());
        ShowWindow(m_Windows.GetMainWindow(), SW_HIDE);
        UpdateWindow(m_Windows.GetMainWindow());
        // The swap chains are released before the device and Direct3D object they came from.
        m_Devices.ReleaseSwapChains();
        m_Devices.ReleaseDeviceAndDirect3D();
    }
    LogPrint(GlobalLog, "FinalCleanup\n");
    // FinalCleanup runs whether or not a device existed, and its result becomes Cleanup's result.
    return FinalCleanup();
}

// Shutdown repeats Cleanup's device teardown but calls none of the derived release hooks. It ends
// by destroying the main window and returns that call's result.
BOOL CD3DApplication::Shutdown()
{
    DXUtil::RestoreGammaRamp(m_Devices.GetDevice());
    if (m_Devices.GetDevice() && m_bResetBeforeRelease)
        m_Devices.GetDevice()->Reset(m_Devices.GetPresentParamsArray());
    ShowWindow(m_Windows.GetMainWindow(), SW_HIDE);
    UpdateWindow(m_Windows.GetMainWindow());
    // This message is sent to the desktop window only when the wallpaper was drawn behind the
    // icons, and it is sent before the device is released.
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
    // exit runs static destructors and atexit handlers, but destructors of objects on the stack do
    // not run.
    exit(exitCode);
}

// Pauses or resumes the timer chosen in the constructor. The destructor sets m_pTimer to null, so
// this must not run after it.
void CD3DApplication::PauseGameClock(bool paused)
{
    if (paused)
        m_pTimer->Pause();
    else
        m_pTimer->Resume();
}

LRESULT CALLBACK ApplicationWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Messages that arrive while no application is active, such as before construction or after
    // destruction, get default handling.
    if (!g_pActiveApplication)
        return DefWindowProcA(window, message, wParam, lParam);
    return g_pActiveApplication->HandleMessage(window, message, wParam, lParam);
}
