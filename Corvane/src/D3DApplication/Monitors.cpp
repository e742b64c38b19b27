// The monitor list, the window class and the windows on the monitors, and display-mode lookups.
#include "Engine/D3DApplication/D3DApplication.h"

#include "Engine/System/VideoMemory.h"
#include "Engine/Utils/Log.h"

#include <dwmapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
const char kWindowClassName[] = "Direct3D Window";

// Returns the index of the first Direct3D adapter whose identifier name equals deviceName exactly,
// using case-sensitive strcmp. Returns -1 when none matches or adapterCount is 0. That index is
// what m_nCurMonitor is compared with.
int32_t FindAdapterOrdinal(const AdapterRecord* adapters, uint32_t adapterCount, const char* deviceName)
{
    for (uint32_t i = 0; i < adapterCount; ++i)
    {
        if (strcmp(adapters[i].d3dAdapterIdentifier.DeviceName, deviceName) == 0)
            return static_cast<int32_t>(i);
    }
    return -1;
}

void RegisterWindowClass(HINSTANCE instance)
{
    WNDCLASSA windowClass = {};
    // This class serves both the main window and the black monitor windows, so they share
    // ApplicationWindowProc and the black background. The RegisterClassA result is not checked.
    windowClass.lpfnWndProc = ApplicationWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(100));
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = kWindowClassName;
    RegisterClassA(&windowClass);
}

// Monitors left of or above the primary one have negative coordinates; the wallpaper parent's
// coordinates start at the virtual desktop's corner.
POINT VirtualDesktopOrigin(const MonitorRecord* monitors, uint32_t count)
{
    // Because the start is 0,0, the origin never goes positive. For example, monitors at 0,0 and
    // -1024,-100 give -1024,-100.
    POINT origin = {0, 0};
    for (uint32_t i = 0; i < count; ++i)
    {
        origin.x = std::min(origin.x, monitors[i].rcMonitor.left);
        origin.y = std::min(origin.y, monitors[i].rcMonitor.top);
    }
    return origin;
}

void PlaceBehindDesktopIcons(HWND window, HWND wallpaperParent)
{
    SetLayeredWindowAttributes(window, 0, 255, LWA_ALPHA);
    // The window is inserted after the icon view, so it sits beneath the desktop icons. A null
    // iconView is read by SetWindowPos as HWND_TOP.
    HWND iconView = FindWindowExA(wallpaperParent, nullptr, "SHELLDLL_DefView", nullptr);
    SetWindowPos(window, iconView, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
    RedrawWindow(nullptr, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
}
}  // namespace

float FrameRateCapForRefreshRate(uint32_t refreshRate)
{
    // Refresh rates divisible by 25 get a cap of 25; all others get 30. For example, 50 Hz and 75
    // Hz give 25, 60 Hz gives 30, and a reported 0 Hz also gives 25.
    return refreshRate % 25 == 0 ? 25.0f : 30.0f;
}

void CD3DApplication::EnumerateMonitors()
{
    m_nMonitors = 0;
    DISPLAY_DEVICEA device = {};
    device.cb = sizeof(device);
    // device.cb is reset before every call in the loop step. The walk stops at the first index
    // that EnumDisplayDevice rejects.
    for (DWORD index = 0; EnumDisplayDevice(nullptr, index, &device); ++index, device.cb = sizeof(device))
    {
        // Mirroring drivers get no record.
        if (device.StateFlags & DISPLAY_DEVICE_MIRRORING_DRIVER)
            continue;
        DISPLAY_DEVICEA monitor = {};
        monitor.cb = sizeof(monitor);
        EnumDisplayDevice(device.DeviceName, 0, &monitor);

        // The slot is filled before the attachment test, and m_nMonitors grows only for attached
        // devices. A detached device therefore leaves its slot to be overwritten by the next one.
        MonitorRecord& record = m_Monitors[m_nMonitors];
        record = MonitorRecord();
        snprintf(record.szAdapterText, sizeof(record.szAdapterText), "%s", device.DeviceString);
        snprintf(record.szMonitorText, sizeof(record.szMonitorText), "%s", monitor.DeviceString);
        // Needs the adapters enumerated first: with m_nAdapters at 0, every ordinal is -1 and no
        // record can be selected.
        record.nAdapterOrdinal = FindAdapterOrdinal(m_Adapters.get(), m_nAdapters, device.DeviceName);
        if (!(device.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP))
            continue;

        DEVMODEA settings = {};
        settings.dmSize = sizeof(settings);
        ReadDisplaySettings(device.DeviceName, &settings);
        const bool primary = (device.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) != 0;
        // The primary is pinned to 0,0 and other displays keep dmPosition. For example, a
        // 1280x1024 display at 1920,0 spans 1920 to 3200.
        record.rcMonitor.left = primary ? 0 : settings.dmPosition.x;
        record.rcMonitor.top = primary ? 0 : settings.dmPosition.y;
        record.rcMonitor.right = record.rcMonitor.left + static_cast<LONG>(settings.dmPelsWidth);
        record.rcMonitor.bottom = record.rcMonitor.top + static_cast<LONG>(settings.dmPelsHeight);
        record.hMonitor = FindMonitor(record.rcMonitor);
        record.nRefreshRate = settings.dmDisplayFrequency;
        LogPrint(GlobalLog, "Monitor %u found. l: %i r: %i t: %i b: %i %u Hz\n", m_nMonitors,
                 static_cast<int>(record.rcMonitor.left), static_cast<int>(record.rcMonitor.right),
                 static_cast<int>(record.rcMonitor.top), static_cast<int>(record.rcMonitor.bottom),
                 record.nRefreshRate);
        ++m_nMonitors;
        // Stops reading devices once kMaxMonitors records are kept, so the array is never overrun.
        if (m_nMonitors == kMaxMonitors)
            break;
    }
}

bool CD3DApplication::EnumDisplayDevice(const char* deviceName, DWORD index, DISPLAY_DEVICEA* device)
{
    return EnumDisplayDevicesA(deviceName, index, device, 0) != FALSE;
}

bool CD3DApplication::ReadDisplaySettings(const char* deviceName, DEVMODEA* settings)
{
    return EnumDisplaySettingsA(deviceName, ENUM_CURRENT_SETTINGS, settings) != FALSE;
}

HMONITOR CD3DApplication::FindMonitor(const RECT& rect)
{
    // Returns a null handle when the rectangle touches no monitor. Such records are skipped when
    // windows are made.
    return MonitorFromRect(&rect, MONITOR_DEFAULTTONULL);
}

// Returns E_FAIL only when DWM wallpaper mode finds no wallpaper host, after showing a fatal
// error. Otherwise it returns S_OK, including when no record matches m_nCurMonitor and no window
// is made.
HRESULT CD3DApplication::CreateMainWindow(HINSTANCE instance)
{
    RegisterWindowClass(instance);
    m_dwMainWindowStyle = (m_bWallpaperMode && !m_bDwmWallpaper) ? WS_POPUP : WS_POPUP | WS_VISIBLE;
    RECT windowed = {0, 0, static_cast<LONG>(m_nWindowWidth), static_cast<LONG>(m_nWindowHeight)};
    // The framed size is computed once, using the style as it stands before any switch to
    // WS_CHILD.
    AdjustWindowRect(&windowed, m_dwMainWindowStyle, FALSE);
    // The virtual-desktop origin is needed only to shift a DWM wallpaper child into its host's
    // coordinates.
    const POINT origin = m_bDwmWallpaper ? VirtualDesktopOrigin(m_Monitors, m_nMonitors) : POINT{0, 0};

    for (uint32_t i = 0; i < m_nMonitors; ++i)
    {
        MonitorRecord& monitor = m_Monitors[i];
        if (!monitor.hMonitor || monitor.nAdapterOrdinal != static_cast<int32_t>(m_nCurMonitor))
            continue;

        RECT rect = monitor.rcMonitor;
        // Only a windowed main window on adapter 0 outside wallpaper mode gets the requested size,
        // anchored at the monitor's corner. Every other case covers the whole monitor.
        if (m_bWindowedMode && monitor.nAdapterOrdinal == 0 && !m_bWallpaperMode)
        {
            rect.right = rect.left + (windowed.right - windowed.left);
            rect.bottom = rect.top + (windowed.bottom - windowed.top);
        }
        // The frame cap and refresh rate come from the monitor the window goes on. For example, a
        // 50 Hz monitor gives a cap of 25 and a refresh rate of 50.
        m_fMaxFrameRate = FrameRateCapForRefreshRate(monitor.nRefreshRate);
        m_fRefreshRate = static_cast<float>(monitor.nRefreshRate);

        DWORD exStyle = 0;
        HWND parent = nullptr;
        if (!m_bWindowedMode)
        {
            exStyle = WS_EX_TOPMOST;
        }
        else if (m_bDwmWallpaper)
        {
            FindWallpaperWindow();
            // FindWallpaperWindow has to leave a host in m_hWallpaperParent; a null one stops
            // start-up here, before any window exists.
            if (!m_hWallpaperParent)
            {
                ShowFatalError(APP_E_WALLPAPER_FAILED);
                return E_FAIL;
            }
            m_dwMainWindowStyle = WS_CHILD | WS_VISIBLE;
            exStyle = m_bLayeredDesktop ? WS_EX_LAYERED : 0;
            parent = m_hWallpaperParent;
            OffsetRect(&rect, -origin.x, -origin.y);
        }

        HWND window = CreateWindowExA(exStyle, kWindowClassName, m_pszWindowTitle, m_dwMainWindowStyle, rect.left,
                                      rect.top, rect.right - rect.left, rect.bottom - rect.top, parent, nullptr,
                                      instance, nullptr);
        monitor.hWindow = window;
        m_hMainWindow = window;
        // m_bLayeredDesktop alone decides this, whatever the mode.
        if (m_bLayeredDesktop)
            PlaceBehindDesktopIcons(window, m_hWallpaperParent);
        SendMessageA(window, WM_SETICON, ICON_BIG,
                     static_cast<LPARAM>(GetClassLongPtrA(window, GCLP_HICON)));
        // The video memory is read for the monitor the window is on; the returned HRESULT is not
        // used.
        GetAdapterMemoryWmi(monitor.hMonitor, &m_nVideoMemory);
    }
    return S_OK;
}

void CD3DApplication::CreateOtherMonitorWindows()
{
    // Windows are made only when black screens or multi-monitor mode are on. Each gets the main
    // window's current style, so in plain wallpaper mode they start hidden too.
    if (!m_bShowBlackScreens && !m_bMultiMonitorMode)
        return;
    for (uint32_t i = 0; i < m_nMonitors; ++i)
    {
        MonitorRecord& monitor = m_Monitors[i];
        if (!monitor.hMonitor || monitor.nAdapterOrdinal == static_cast<int32_t>(m_nCurMonitor))
            continue;
        const RECT& rect = monitor.rcMonitor;
        monitor.hWindow = CreateWindowExA(WS_EX_TOPMOST, kWindowClassName, m_pszWindowTitle, m_dwMainWindowStyle,
                                          rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                                          nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    }
}

void CD3DApplication::ShowOtherMonitorWindows()
{
    for (uint32_t i = 0; i < m_nMonitors; ++i)
    {
        const MonitorRecord& monitor = m_Monitors[i];
        // Maximizes every monitor window except the main one. Each must have been created first by
        // CreateOtherMonitorWindows.
        if (monitor.hWindow && monitor.hWindow != m_hMainWindow)
            ShowWindow(monitor.hWindow, SW_SHOWMAXIMIZED);
    }
}

// Matches on adapter ordinal only, without checking hMonitor. The first match's window may be
// null.
HWND CD3DApplication::FindMonitorWindow(int32_t adapterOrdinal) const
{
    for (uint32_t i = 0; i < m_nMonitors; ++i)
    {
        if (m_Monitors[i].nAdapterOrdinal == adapterOrdinal)
            return m_Monitors[i].hWindow;
    }
    return nullptr;
}

// Compares width, height and format, ignoring refresh rate, over each device of the adapter in
// order. Returns the mode's index within the device that holds it, and 0 both when the first mode
// matches and when none does. adapter must be below m_nAdapters, since it indexes m_Adapters
// unchecked.
uint32_t CD3DApplication::FindDisplayMode(uint32_t adapter, const D3DDISPLAYMODE& mode) const
{
    const AdapterRecord& record = m_Adapters[adapter];
    for (uint32_t d = 0; d < record.dwNumDevices; ++d)
    {
        const DeviceRecord& device = record.devices[d];
        for (uint32_t m = 0; m < device.dwNumModes; ++m)
        {
            const ModeRecord& candidate = device.modes[m];
            if (candidate.Width == mode.Width && candidate.Height == mode.Height && candidate.Format == mode.Format)
                return m;
        }
    }
    return 0;
}

uint32_t CD3DApplication::FindLargestDisplayMode(uint32_t adapter) const
{
    const AdapterRecord& record = m_Adapters[adapter];
    uint32_t bestWidth = 0;
    uint32_t bestHeight = 0;
    uint32_t bestIndex = 0;
    for (uint32_t d = 0; d < record.dwNumDevices; ++d)
    {
        const DeviceRecord& device = record.devices[d];
        for (uint32_t m = 0; m < device.dwNumModes; ++m)
        {
            // A mode wins only if it is larger than the best so far in both width and height. For
            // example, after 1920x1080 a 1600x1200 mode is passed over. Ties keep the earlier
            // mode, no modes gives 0, and the index is within the winning device.
            if (device.modes[m].Width > bestWidth && device.modes[m].Height > bestHeight)
            {
                bestWidth = device.modes[m].Width;
                bestHeight = device.modes[m].Height;
                bestIndex = m;
            }
        }
    }
    return bestIndex;
}

bool SetDesktopComposition(uint32_t wanted)
{
    BOOL current = FALSE;
    DwmIsCompositionEnabled(&current);
    // Returns false when composition is already as wanted. Otherwise it returns true, even when
    // the library or the export found by ordinal 102 is missing and nothing was switched.
    if (static_cast<uint32_t>(current) == wanted)
        return false;
    HMODULE dwm = LoadLibraryA("dwmapi.dll");
    if (!dwm)
        return true;
    using SwitchComposition = HRESULT(WINAPI*)(UINT);
    const auto switchComposition =
        reinterpret_cast<SwitchComposition>(reinterpret_cast<void*>(GetProcAddress(dwm, MAKEINTRESOURCEA(102))));
    if (switchComposition)
        switchComposition(wanted ? 1 : 0);
    FreeLibrary(dwm);
    return true;
}
