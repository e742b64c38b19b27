/*
 * Finds the desktop's monitors, creates the application's windows on them, and switches desktop
 * composition. CMonitorWindows reads display devices through an IDisplayDevices pointer, which the
 * constructor aims at the real Win32 calls. It keeps one MonitorRecord per attached, non-mirroring
 * display in m_Monitors, counted by m_nMonitors. EnumerateMonitors must run first, because the
 * window methods and FindMonitorWindow work from those records. SetWindowSize and SetWallpaperHost
 * feed CreateMainWindow, which stores its window both in the selected record's hWindow and in
 * m_hMainWindow. ReadBackMainWindow later copies that window's actual style and rectangles back.
 */
#include "Engine/D3DApplication/MonitorWindows.h"

#include "Engine/D3DApplication/DisplayAdapters.h"
#include "Engine/Utils/Log.h"

#include <dwmapi.h>

#include <algorithm>
#include <cstdio>

namespace
{
const char kWindowClassName[] = "Direct3D Window";

class CRealDisplayDevices : public IDisplayDevices
{
public:
    bool EnumDisplayDevice(const char* deviceName, DWORD index, DISPLAY_DEVICEA* device) override
    {
        // Flags are 0 and the result is turned into a plain bool. A null deviceName walks the
        // adapters by index, and an adapter name walks that adapter's monitors; EnumerateMonitors
        // uses both forms.
        return EnumDisplayDevicesA(deviceName, index, device, 0) != FALSE;
    }
    bool ReadDisplaySettings(const char* deviceName, DEVMODEA* settings) override
    {
        // ENUM_CURRENT_SETTINGS reads the mode in use now, which gives EnumerateMonitors the
        // position, size and frequency of each display.
        return EnumDisplaySettingsA(deviceName, ENUM_CURRENT_SETTINGS, settings) != FALSE;
    }
    // MONITOR_DEFAULTTONULL yields a null handle when the rectangle touches no monitor. Both
    // window-creating methods skip records whose hMonitor is null.
    HMONITOR FindMonitor(const RECT& rect) override { return MonitorFromRect(&rect, MONITOR_DEFAULTTONULL); }
};

void RegisterWindowClass(HINSTANCE instance)
{
    WNDCLASSA windowClass = {};
    // Every window made here shares this class, so each runs ApplicationWindowProc and paints
    // black until something draws into it. The RegisterClassA result is not checked.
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
    // Starting at 0,0 keeps the result from going positive, and left and top are taken separately.
    // For example, monitors at 0,0 and -1024,-100 give -1024,-100, while monitors that all lie
    // right of the primary give 0,0.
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
    // Sets full opacity, because a layered window shows nothing until its layered attributes are
    // set.
    SetLayeredWindowAttributes(window, 0, 255, LWA_ALPHA);
    HWND iconView = FindWindowExA(wallpaperParent, nullptr, "SHELLDLL_DefView", nullptr);
    // Placing the window after the icon view in z-order puts it below that view, so the desktop
    // icons stay on top. If no SHELLDLL_DefView child is found, iconView is null, which
    // SetWindowPos reads as HWND_TOP.
    SetWindowPos(window, iconView, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
    // With a null window, RedrawWindow acts on the desktop, repainting every window at once so the
    // area now covered is drawn again.
    RedrawWindow(nullptr, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
}
}  // namespace

IDisplayDevices& GetRealDisplayDevices()
{
    // One shared, stateless instance is created on first use, and every CMonitorWindows starts
    // with it.
    static CRealDisplayDevices devices;
    return devices;
}

// Returns false when composition already has the wanted state and nothing is done. Otherwise it
// returns true, including when dwmapi.dll fails to load or the export looked up by ordinal 102 is
// missing, so no switch happened.
bool SetDesktopComposition(uint32_t wanted)
{
    BOOL current = FALSE;
    DwmIsCompositionEnabled(&current);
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
    // Drops the extra reference that LoadLibraryA took above.
    FreeLibrary(dwm);
    return true;
}

// m_pDisplayDevices is a borrowed pointer and is never deleted here. SetDisplayDevices, as the
// tests use it, points it at a fake desktop.
CMonitorWindows::CMonitorWindows() : m_pDisplayDevices(&GetRealDisplayDevices()) {}

void CMonitorWindows::SetWindowSize(uint32_t width, uint32_t height)
{
    m_nWindowWidth = width;
    m_nWindowHeight = height;
}

void CMonitorWindows::SetWallpaperHost(HWND parent, bool layeredDesktop)
{
    // Both values are only stored. CreateMainWindow uses parent as the wallpaper child's parent.
    // layeredDesktop adds WS_EX_LAYERED, and on its own decides whether PlaceBehindDesktopIcons
    // runs.
    m_hWallpaperParent = parent;
    m_bLayeredDesktop = layeredDesktop;
}

void CMonitorWindows::EnumerateMonitors(const CDisplayAdapters& adapters)
{
    // Each call rebuilds the list from zero.
    m_nMonitors = 0;
    DISPLAY_DEVICEA device = {};
    device.cb = sizeof(device);
    // cb must be reset before every call, so it sits in the loop's step. The walk ends at the
    // first index the enumeration rejects.
    for (DWORD index = 0; m_pDisplayDevices->EnumDisplayDevice(nullptr, index, &device);
         ++index, device.cb = sizeof(device))
    {
        if (device.StateFlags & DISPLAY_DEVICE_MIRRORING_DRIVER)
            continue;
        DISPLAY_DEVICEA monitor = {};
        monitor.cb = sizeof(monitor);
        m_pDisplayDevices->EnumDisplayDevice(device.DeviceName, 0, &monitor);

        // A device that is not attached to the desktop leaves its record to the next one.
        MonitorRecord& record = m_Monitors[m_nMonitors];
        record = MonitorRecord();
        snprintf(record.szAdapterText, sizeof(record.szAdapterText), "%s", device.DeviceString);
        snprintf(record.szMonitorText, sizeof(record.szMonitorText), "%s", monitor.DeviceString);
        // Maps the adapter's device name to a Direct3D adapter index. The tests show -1 when no
        // adapter has that name.
        record.nAdapterOrdinal = adapters.FindOrdinal(device.DeviceName);
        if (!(device.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP))
            continue;

        DEVMODEA settings = {};
        settings.dmSize = sizeof(settings);
        m_pDisplayDevices->ReadDisplaySettings(device.DeviceName, &settings);
        const bool primary = (device.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) != 0;
        // The primary is pinned to 0,0 whatever dmPosition says, and other displays keep their
        // desktop position. For example, a 1280x1024 display at 1920,0 gets left 1920 and right
        // 3200.
        record.rcMonitor.left = primary ? 0 : settings.dmPosition.x;
        record.rcMonitor.top = primary ? 0 : settings.dmPosition.y;
        record.rcMonitor.right = record.rcMonitor.left + static_cast<LONG>(settings.dmPelsWidth);
        record.rcMonitor.bottom = record.rcMonitor.top + static_cast<LONG>(settings.dmPelsHeight);
        record.hMonitor = m_pDisplayDevices->FindMonitor(record.rcMonitor);
        record.nRefreshRate = settings.dmDisplayFrequency;
        LogPrint(GlobalLog, "Monitor %u found. l: %i r: %i t: %i b: %i %u Hz\n", m_nMonitors,
                 static_cast<int>(record.rcMonitor.left), static_cast<int>(record.rcMonitor.right),
                 static_cast<int>(record.rcMonitor.top), static_cast<int>(record.rcMonitor.bottom),
                 record.nRefreshRate);
        ++m_nMonitors;
        // The count grows only after a record is kept, so at most kMaxMonitors records are filled.
        // Devices after that are not read.
        if (m_nMonitors == kMaxMonitors)
            break;
    }
}

// Selection is by Direct3D adapter ordinal, not by position in the list. The result is the first
// record with a monitor handle whose ordinal equals m_nCurMonitor, or null.
const MonitorRecord* CMonitorWindows::FindSelectedMonitor() const
{
    for (uint32_t i = 0; i < m_nMonitors; ++i)
    {
        const MonitorRecord& monitor = m_Monitors[i];
        if (monitor.hMonitor && monitor.nAdapterOrdinal == static_cast<int32_t>(m_nCurMonitor))
            return &monitor;
    }
    return nullptr;
}

// Matches on adapter ordinal alone, without checking hMonitor. Returns the first match's window,
// which is null if no window was created for it.
HWND CMonitorWindows::FindMonitorWindow(int32_t adapterOrdinal) const
{
    for (uint32_t i = 0; i < m_nMonitors; ++i)
    {
        if (m_Monitors[i].nAdapterOrdinal == adapterOrdinal)
            return m_Monitors[i].hWindow;
    }
    return nullptr;
}

void CMonitorWindows::CreateMainWindow(HINSTANCE instance, bool windowed, bool wallpaperMode)
{
    RegisterWindowClass(instance);
    // Plain wallpaper mode starts hidden; DWM wallpaper and every other mode start visible.
    m_dwMainWindowStyle = (wallpaperMode && !m_bDwmWallpaper) ? WS_POPUP : WS_POPUP | WS_VISIBLE;
    const MonitorRecord* selected = FindSelectedMonitor();
    // With no selected monitor, no window is made and m_hMainWindow is left as it was, although
    // the class is registered and the style set.
    if (!selected)
        return;
    // Turns the const pointer back into an index so the record can be written.
    MonitorRecord& monitor = m_Monitors[selected - m_Monitors];

    RECT rect = monitor.rcMonitor;
    // Only a windowed main window on adapter 0 outside wallpaper mode gets the requested size. The
    // rectangle grows by the frame AdjustWindowRect adds and stays anchored at the monitor's
    // corner; every other case covers the whole monitor.
    if (windowed && monitor.nAdapterOrdinal == 0 && !wallpaperMode)
    {
        RECT outer = {0, 0, static_cast<LONG>(m_nWindowWidth), static_cast<LONG>(m_nWindowHeight)};
        AdjustWindowRect(&outer, m_dwMainWindowStyle, FALSE);
        rect.right = rect.left + (outer.right - outer.left);
        rect.bottom = rect.top + (outer.bottom - outer.top);
    }

    DWORD exStyle = 0;
    HWND parent = nullptr;
    if (!windowed)
    {
        exStyle = WS_EX_TOPMOST;
    }
    else if (m_bDwmWallpaper)
    {
        m_dwMainWindowStyle = WS_CHILD | WS_VISIBLE;
        exStyle = m_bLayeredDesktop ? WS_EX_LAYERED : 0;
        parent = m_hWallpaperParent;
        const POINT origin = VirtualDesktopOrigin(m_Monitors, m_nMonitors);
        OffsetRect(&rect, -origin.x, -origin.y);
    }

    HWND window = CreateWindowExA(exStyle, kWindowClassName, m_pszWindowTitle, m_dwMainWindowStyle, rect.left,
                                  rect.top, rect.right - rect.left, rect.bottom - rect.top, parent, nullptr, instance,
                                  nullptr);
    monitor.hWindow = window;
    m_hMainWindow = window;
    if (m_bLayeredDesktop)
        PlaceBehindDesktopIcons(window, m_hWallpaperParent);
    // Gives the window the class icon as its big icon.
    SendMessageA(window, WM_SETICON, ICON_BIG, static_cast<LPARAM>(GetClassLongPtrA(window, GCLP_HICON)));
}

void CMonitorWindows::CreateOtherMonitorWindows()
{
    // Windows are made only when black screens or multi-monitor mode are on. Each other record
    // with a monitor handle gets a topmost window covering its whole rectangle, in the main
    // window's current style.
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

// Nothing draws into them unless they are heads of the multi-monitor picture: they show black.
void CMonitorWindows::ShowOtherMonitorWindows() const
{
    for (uint32_t i = 0; i < m_nMonitors; ++i)
    {
        const MonitorRecord& monitor = m_Monitors[i];
        if (monitor.hWindow && monitor.hWindow != m_hMainWindow)
            ShowWindow(monitor.hWindow, SW_SHOWMAXIMIZED);
    }
}

void CMonitorWindows::ReadBackMainWindow()
{
    // Replaces the style chosen at creation with what the window really has, then stores its
    // screen rectangle and its client rectangle.
    m_dwMainWindowStyle = GetWindowLongA(m_hMainWindow, GWL_STYLE);
    GetWindowRect(m_hMainWindow, &m_rcMainWindow);
    GetClientRect(m_hMainWindow, &m_rcMainClient);
}
