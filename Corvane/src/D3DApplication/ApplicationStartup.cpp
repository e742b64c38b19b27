// The start-up sequence of the application object and what its failures do.
#include "Engine/D3DApplication/D3DApplication.h"

#include "Engine/D3DApplication/AnalyticsSwitch.h"
#include "Engine/System/SystemInfo.h"
#include "Engine/Utils/AppTimer.h"
#include "Engine/Utils/Log.h"

#include <dwmapi.h>

namespace
{
// Desktop composition exists from Windows 7 (6.1) on; only then can the wallpaper sit behind the
// desktop icons.
bool CanDrawBehindIcons()
{
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof(version);
    if (!GetVersionExA(&version) || version.dwPlatformId != VER_PLATFORM_WIN32_NT)
        return false;
    if (version.dwMajorVersion * 100 + version.dwMinorVersion < 601)
        return false;
    BOOL enabled = FALSE;
    return SUCCEEDED(DwmIsCompositionEnabled(&enabled)) && enabled > 0;
}
}  // namespace

float CD3DApplication::MeasureIdleSeconds()
{
    LASTINPUTINFO info = {};
    info.cbSize = sizeof(info);
    if (!Power().GetLastInputInfo(&info))
    {
        LogPrint(GlobalLog, "PM: GetLastInputInfo call failed! Error code: %u\n",
                 static_cast<unsigned>(Power().GetLastError()));
        return 0;
    }
    const DWORD idleTicks = Power().GetTickCount() - info.dwTime;
    return idleTicks * 0.001f;
}

HRESULT CD3DApplication::Create(HINSTANCE instance)
{
    g_hAppInstance = instance;
    const float idleSeconds = MeasureIdleSeconds();

    TIMECAPS caps = {};
    if (timeGetDevCaps(&caps, sizeof(caps)) == TIMERR_NOERROR)
    {
        m_uTimerPeriod = caps.wPeriodMin;
        LogPrint(GlobalLog, "Multimedia timer resolution: %u\n", m_uTimerPeriod);
    }
    else
    {
        m_uTimerPeriod = 0;
    }

    LogSystemInfo();

    m_pD3D = CreateDirect3D();
    if (!m_pD3D)
    {
        ShowFatalError(APP_E_NO_DIRECT3D);
        return E_FAIL;
    }

    const HRESULT enumeration = EnumerateDevices();
    if (enumeration == APP_E_NO_COMPATIBLE_DEVICES)
    {
        ReportNoUsableDevice();
        return E_FAIL;
    }
    if (FAILED(enumeration))
        RaiseInternalError(__FILE__, __LINE__);

    EnumerateMonitors();
    m_DeviceCaps = m_Adapters[0].devices[0].d3dCaps;

    if (m_bWallpaperMode)
    {
        m_bDwmWallpaper = CanDrawBehindIcons();
        if (!m_bDwmWallpaper)
            m_nCurMonitor = 0;
        m_bMultiMonitorMode = false;
        m_bShowBlackScreens = false;
    }
    if (m_DeviceCaps.NumberOfAdaptersInGroup <= 1)
        m_bMultiMonitorMode = false;
    if (m_nCurMonitor >= m_nMonitors)
        m_nCurMonitor = 0;

    if (!m_hMainWindow)
    {
        const HRESULT window = CreateMainWindow(instance);
        if (FAILED(window))
            return window;
    }

    if (m_pD3D)
        LogCapabilities();

    if (!m_hFocusWindow)
        m_hFocusWindow = m_hMainWindow;
    if (!m_hMainWindow)
    {
        LogPrint(GlobalLog, "Failed to create window.\n");
        EndProcess(1);
        return E_FAIL;
    }

    m_dwMainWindowStyle = GetWindowLongA(m_hMainWindow, GWL_STYLE);
    GetWindowRect(m_hMainWindow, &m_rcMainWindow);
    GetClientRect(m_hMainWindow, &m_rcMainClient);

    if (FAILED(InitApplication()))
    {
        m_pD3D->Release();
        m_pD3D = nullptr;
        RaiseInternalError(__FILE__, __LINE__);
        // Without a Direct3D object there is nothing to create a device on: stop here.
        return E_FAIL;
    }

    const HRESULT device = CreateDevices();
    if (FAILED(device))
    {
        FailDeviceCreation(device);
        return device;
    }

    if (!IsAnalyticsDisabled())
        StartUsageStatistics();
    SetUpPowerManagement(idleSeconds);
    AppTimer(APPTIMER_START);
    m_bStarted = true;
    return S_OK;
}

IDirect3D9* CD3DApplication::CreateDirect3D()
{
    return Direct3DCreate9(D3D_SDK_VERSION);
}

void CD3DApplication::ReportNoUsableDevice()
{
    LogPrint(GlobalLog, "\nNo hardware-accelerated Direct3D devices");
    const UINT adapterCount = m_pD3D->GetAdapterCount();
    for (UINT adapter = 0; adapter < adapterCount; ++adapter)
    {
        LogPrint(GlobalLog, "\n");
        LogPrint(GlobalLog, "\nDevice %u:", adapter);
        LogPrint(GlobalLog, "\n");
        D3DADAPTER_IDENTIFIER9 identifier = {};
        m_pD3D->GetAdapterIdentifier(adapter, 0, &identifier);
        LogAdapterIdentifier(identifier);
    }
    m_pD3D->Release();
    m_pD3D = nullptr;
    ShowFatalError(APP_E_NO_HARDWARE_DEVICE);
    EndProcess(1);
}

void CD3DApplication::FailDeviceCreation(HRESULT result)
{
    m_PresentParams.Windowed = TRUE;
    if (m_pd3dDevice)
        m_pd3dDevice->Reset(&m_PresentParams);
    CloseWindow(m_hMainWindow);
    if (result == D3DERR_OUTOFVIDEOMEMORY || result == E_OUTOFMEMORY)
        ShowFatalError(result);
    else if (result != D3DERR_DEVICELOST)
        RaiseInternalError(__FILE__, __LINE__);
    EndProcess(1);
}
