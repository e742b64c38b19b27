// The start-up sequence of the application object and what its failures do.
#include "Engine/D3DApplication/D3DApplication.h"

#include "CapabilityReport.h"
#include "Engine/Statistics/StatisticsRegistry.h"
#include "Engine/Graphics/DXUtil.h"
#include "Engine/System/SystemInfo.h"
#include "Engine/Utils/AppTimer.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/Timer.h"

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

// The internal-error lines of the start-up: fixed numbers, so that a log read next to older logs
// keeps meaning the same failure.
enum EStartupErrorLine : unsigned
{
    kStartupLineNoDirect3D = 64,
    kStartupLineEnumeration = 67,
    kStartupLineNoMonitor = 79,
    kStartupLineInitApplication = 108,
    kStartupLineDeviceCreation = 233,
};

// Logs the internal error and calls FatalErrorHook when it is set.
void RaiseInternalError(EStartupErrorLine line)
{
    LogInternalError("Corvane\\src\\D3DApplication\\ApplicationStartup", line);
    if (FatalErrorHook)
        FatalErrorHook();
}

// Each adapter by its identifier, for a start-up that found no usable device on any.
void LogAdaptersWithoutDevice(CDeviceSetup& devices)
{
    LogPrint(GlobalLog, "\nNo hardware-accelerated Direct3D devices");
    const UINT adapterCount = devices.GetDirect3D()->GetAdapterCount();
    for (UINT adapter = 0; adapter < adapterCount; ++adapter)
    {
        LogPrint(GlobalLog, "\n");
        LogPrint(GlobalLog, "\nDevice %u:", adapter);
        LogPrint(GlobalLog, "\n");
        devices.LogAdapterIdentifier(adapter);
    }
}

void UseClassCursorOnDevice(HWND window, IDirect3DDevice9* device)
{
    const HCURSOR cursor = reinterpret_cast<HCURSOR>(GetClassLongPtrA(window, GCLP_HCURSOR));
    DXUtil::SetDeviceCursor(device, cursor);
    device->ShowCursor(TRUE);
}
}  // namespace

HRESULT CD3DApplication::Create(HINSTANCE instance)
{
    g_hAppInstance = instance;
    const float idleSeconds = m_Power.MeasureIdleSeconds();
    m_Pacing.ReadTimerResolution();
    LogSystemInfo();

    m_Devices.AttachDirect3D(CreateDirect3D());
    if (!m_Devices.GetDirect3D())
    {
        // Wine's Direct3D makes no object where no display driver can make a window (a desktop
        // started without a display): the run must not end as if it had drawn.
        LogPrint(GlobalLog, "Direct3D 9 could not be initialized: Direct3DCreate9 gave no object\n");
        ShowFatalError(APP_E_NO_DIRECT3D);
        RaiseInternalError(kStartupLineNoDirect3D);
        return E_FAIL;
    }

    const HRESULT enumeration = EnumerateDevices();
    if (enumeration == APP_E_NO_COMPATIBLE_DEVICES)
    {
        LogAdaptersWithoutDevice(m_Devices);
        m_Devices.ReleaseDirect3D();
        ShowFatalError(APP_E_NO_HARDWARE_DEVICE);
        EndProcess(1);
        return E_FAIL;
    }
    if (FAILED(enumeration))
        RaiseInternalError(kStartupLineEnumeration);

    m_Windows.EnumerateMonitors(m_Devices.Adapters());
    if (m_Windows.GetMonitorCount() == 0)
    {
        // A display that is not ready yet lists no monitor: there is nothing to draw on, and the
        // run must not end as if it had drawn.
        LogPrint(GlobalLog, "No monitor found: no display device is attached to the desktop\n");
        m_Devices.ReleaseDirect3D();
        RaiseInternalError(kStartupLineNoMonitor);
        return E_FAIL;
    }
    m_Devices.SetDeviceCaps(m_Devices.Adapters().Get(0).devices[0].d3dCaps);

    if (m_bWallpaperMode)
    {
        m_Windows.SetDwmWallpaper(CanDrawBehindIcons());
        if (!m_Windows.IsDwmWallpaper())
            m_Windows.SetCurrentMonitor(0);
        m_Windows.SetMultiMonitorMode(false);
        m_Windows.SetShowBlackScreens(false);
    }
    if (m_Devices.GetDeviceCaps().NumberOfAdaptersInGroup <= 1)
        m_Windows.SetMultiMonitorMode(false);
    if (m_Windows.GetCurrentMonitor() >= m_Windows.GetMonitorCount())
        m_Windows.SetCurrentMonitor(0);

    if (!m_Windows.GetMainWindow())
    {
        const HRESULT window = CreateMainWindow(instance);
        if (FAILED(window))
            return window;
    }

    if (m_Devices.GetDirect3D())
        LogCapabilityReport(m_Devices);

    if (!m_Windows.GetFocusWindow())
        m_Windows.SetFocusWindow(m_Windows.GetMainWindow());
    if (!m_Windows.GetMainWindow())
    {
        LogPrint(GlobalLog, "Failed to create window.\n");
        EndProcess(1);
        return E_FAIL;
    }
    m_Windows.ReadBackMainWindow();

    if (FAILED(InitApplication()))
    {
        m_Devices.ReleaseDirect3D();
        RaiseInternalError(kStartupLineInitApplication);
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
    m_Power.SetUp(m_bWallpaperMode, m_Windows.GetMainWindow(), idleSeconds);
    AppTimer(APPTIMER_START);
    m_bStarted = true;
    return S_OK;
}

IDirect3D9* CD3DApplication::CreateDirect3D()
{
    return Direct3DCreate9(D3D_SDK_VERSION);
}

HRESULT CD3DApplication::EnumerateDevices()
{
    return m_Devices.EnumerateDevices(*this);
}

// The wallpaper behind the icons needs its host window first; without one start-up fails.
HRESULT CD3DApplication::CreateMainWindow(HINSTANCE instance)
{
    const bool windowed = m_Devices.IsWindowed();
    const MonitorRecord* monitor = m_Windows.FindSelectedMonitor();
    if (!monitor)
        LogPrint(GlobalLog, "No monitor found for adapter %u: no display device attached to the desktop shows it\n",
                 m_Windows.GetCurrentMonitor());
    if (monitor && windowed && m_Windows.IsDwmWallpaper())
    {
        FindWallpaperWindow();
        if (!m_Windows.GetWallpaperParent())
        {
            ShowFatalError(APP_E_WALLPAPER_FAILED);
            return E_FAIL;
        }
    }
    m_Windows.CreateMainWindow(instance, windowed, m_bWallpaperMode);
    if (monitor)
    {
        m_Pacing.FollowRefreshRate(monitor->nRefreshRate);
        m_Devices.ReadVideoMemory(monitor->hMonitor);
    }
    return S_OK;
}

HRESULT CD3DApplication::CreateDevices()
{
    const HRESULT result = m_Devices.CreateDevices(m_Windows, m_bWallpaperMode && m_Wallpaper.IsLive(), *this);
    if (FAILED(result))
        return result;
    return FinishDeviceCreation();
}

// The steps after the device is described: the wallpaper output, the cursor, the derived class's
// device objects and the game clock, paused at 0 until the first frame.
HRESULT CD3DApplication::FinishDeviceCreation()
{
    IDirect3DDevice9* device = m_Devices.GetDevice();
    if (m_bWallpaperMode)
    {
        if (m_Windows.IsDwmWallpaper())
        {
            m_Wallpaper.SetLive(true);
        }
        else if (FAILED(InitWallpaperRendering()))
        {
            ShowErrorBox("Failed to setup wallpaper", "Error");
            EndProcess(1);
            return E_FAIL;
        }
    }

    if (m_Devices.Wishes().bShowCursorFullscreen && !m_Devices.IsWindowed())
        UseClassCursorOnDevice(m_Windows.GetMainWindow(), device);

    const HRESULT objects = InitDeviceObjects();
    m_pTimer->SetTime(0);
    m_pTimer->Pause();
    LogPrint(GlobalLog, "Available texture memory: %.2f MB\n", device->GetAvailableTextureMem() / 1048576.0);
    if (FAILED(objects))
    {
        GlobalLog.Write("Error: InitDeviceObjects FAILED!\n");
        ReleaseDeviceObjects();
        DestroyDeviceObjects();
        m_Devices.ReleaseDevice();
        return objects;
    }

    m_bRenderingActive = true;
    return S_OK;
}

void CD3DApplication::FailDeviceCreation(HRESULT result)
{
    m_Devices.PresentParams().Windowed = TRUE;
    if (IDirect3DDevice9* device = m_Devices.GetDevice())
        device->Reset(&m_Devices.PresentParams());
    CloseWindow(m_Windows.GetMainWindow());
    if (result == D3DERR_OUTOFVIDEOMEMORY || result == E_OUTOFMEMORY)
        ShowFatalError(result);
    else if (result != D3DERR_DEVICELOST)
        RaiseInternalError(kStartupLineDeviceCreation);
    EndProcess(1);
}
