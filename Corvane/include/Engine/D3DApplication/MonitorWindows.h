// The renderer's windows and the monitors they sit on: the monitor list, each monitor tied to its
// Direct3D adapter; the window class "Direct3D Window"; the main window on the selected monitor (for
// the wallpaper a child of the desktop window behind the icons) and the black windows on the other
// monitors. The application owns one; the shell sets the window title, the size of a windowed
// window and the monitor choices from its settings, and finds the wallpaper host.
#pragma once

#include <windows.h>

#include <cstdint>

class CDisplayAdapters;

constexpr uint32_t kMaxMonitors = 9;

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

// The display devices and monitors as Windows reports them; tests describe other desktops.
class IDisplayDevices
{
public:
    virtual ~IDisplayDevices() = default;
    virtual bool EnumDisplayDevice(const char* deviceName, DWORD index, DISPLAY_DEVICEA* device) = 0;
    virtual bool ReadDisplaySettings(const char* deviceName, DEVMODEA* settings) = 0;
    virtual HMONITOR FindMonitor(const RECT& rect) = 0;
};

IDisplayDevices& GetRealDisplayDevices();

// The window procedure of the class: every message of every window goes to the active
// application's HandleMessage (defined with the application).
LRESULT CALLBACK ApplicationWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Switches desktop composition; false when it already was in the wanted state.
bool SetDesktopComposition(uint32_t wanted);

class CMonitorWindows
{
public:
    CMonitorWindows();

    void SetDisplayDevices(IDisplayDevices& devices) { m_pDisplayDevices = &devices; }
    // The attached monitors (at most kMaxMonitors), each with the adapter of its display device.
    void EnumerateMonitors(const CDisplayAdapters& adapters);
    uint32_t GetMonitorCount() const { return m_nMonitors; }
    const MonitorRecord& GetMonitor(uint32_t index) const { return m_Monitors[index]; }
    // The selected monitor's record when it has a monitor handle; null when none matches.
    const MonitorRecord* FindSelectedMonitor() const;
    HWND FindMonitorWindow(int32_t adapterOrdinal) const;

    // The selected monitor is named by its adapter ordinal (the shell's setting "CurMonitor").
    uint32_t GetCurrentMonitor() const { return m_nCurMonitor; }
    void SetCurrentMonitor(uint32_t adapterOrdinal) { m_nCurMonitor = adapterOrdinal; }
    bool IsMultiMonitorMode() const { return m_bMultiMonitorMode; }
    void SetMultiMonitorMode(bool on) { m_bMultiMonitorMode = on; }
    bool ShowsBlackScreens() const { return m_bShowBlackScreens; }
    void SetShowBlackScreens(bool on) { m_bShowBlackScreens = on; }

    // Title and client size of a windowed window.
    const char* GetTitle() const { return m_pszWindowTitle; }
    void SetTitle(const char* title) { m_pszWindowTitle = title; }
    uint32_t GetWindowWidth() const { return m_nWindowWidth; }
    uint32_t GetWindowHeight() const { return m_nWindowHeight; }
    void SetWindowSize(uint32_t width, uint32_t height);

    // The wallpaper drawn by a child window behind the desktop icons, and the window hosting it.
    bool IsDwmWallpaper() const { return m_bDwmWallpaper; }
    void SetDwmWallpaper(bool on) { m_bDwmWallpaper = on; }
    bool IsLayeredDesktop() const { return m_bLayeredDesktop; }
    HWND GetWallpaperParent() const { return m_hWallpaperParent; }
    void SetWallpaperHost(HWND parent, bool layeredDesktop);

    // The main window on the selected monitor; hidden for a wallpaper not drawn behind the icons.
    // Its video memory and refresh rate are the caller's to take from the selected monitor.
    void CreateMainWindow(HINSTANCE instance, bool windowed, bool wallpaperMode);
    // Black windows on the other monitors, when they are to be covered or drawn on.
    void CreateOtherMonitorWindows();
    void ShowOtherMonitorWindows() const;
    // The style and rectangles of the main window as Windows made it.
    void ReadBackMainWindow();

    HWND GetMainWindow() const { return m_hMainWindow; }
    // A window made elsewhere as the main window: Create then makes none of its own.
    void SetMainWindow(HWND window) { m_hMainWindow = window; }
    HWND GetFocusWindow() const { return m_hFocusWindow; }
    void SetFocusWindow(HWND window) { m_hFocusWindow = window; }
    DWORD GetMainWindowStyle() const { return m_dwMainWindowStyle; }
    const RECT& GetMainWindowRect() const { return m_rcMainWindow; }
    const RECT& GetMainClientRect() const { return m_rcMainClient; }

private:
    IDisplayDevices* m_pDisplayDevices;
    MonitorRecord m_Monitors[kMaxMonitors] = {};
    uint32_t m_nMonitors = 0;
    uint32_t m_nCurMonitor = 0;
    bool m_bMultiMonitorMode = false;
    bool m_bShowBlackScreens = true;

    HWND m_hMainWindow = nullptr;
    HWND m_hFocusWindow = nullptr;
    const char* m_pszWindowTitle = "D3D9 Application";
    uint32_t m_nWindowWidth = 400;
    uint32_t m_nWindowHeight = 300;
    DWORD m_dwMainWindowStyle = 0;
    RECT m_rcMainWindow = {};
    RECT m_rcMainClient = {};

    bool m_bDwmWallpaper = false;
    bool m_bLayeredDesktop = false;
    HWND m_hWallpaperParent = nullptr;
};
