// The bases of the screensaver shell's services: what the framework relies on when no shell fills
// them in; and the wallpaper's later questions to the desktop shell and the display.
#include "Engine/D3DApplication/D3DApplication.h"

#include "Engine/Utils/Log.h"
#include "ShellServices.h"

namespace
{
constexpr UINT kSpawnWallpaperLayer = 0x052C;
constexpr WPARAM kSpawnWallpaperLayerCode = 0xD;
// A hung desktop shell must not hang the start.
constexpr UINT kShellAnswerMilliseconds = 1000;
constexpr DWORD kWallpaperSearchMilliseconds = 5000;
constexpr DWORD kWallpaperSearchStep = 10;
// Windows 11 24H2 (build 26100) puts the wallpaper layer under Progman itself.
constexpr DWORD kLayeredDesktopBuild = 26099;

DWORD WindowsBuildNumber()
{
    using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    const auto rtlGetVersion = ntdll ? reinterpret_cast<RtlGetVersionFunction>(
                                           reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
                                     : nullptr;
    OSVERSIONINFOW version = {};
    version.dwOSVersionInfoSize = sizeof(version);
    if (!rtlGetVersion || rtlGetVersion(&version) != 0)
        return 0;
    return version.dwBuildNumber;
}

struct WorkerWSearch
{
    // The worker window that holds the icon view, and the one after it.
    HWND iconHost = nullptr;
    HWND found = nullptr;
};

BOOL CALLBACK FindWorkerWBehindIcons(HWND window, LPARAM context)
{
    if (!FindWindowExA(window, nullptr, "SHELLDLL_DefView", nullptr))
        return TRUE;
    auto* search = reinterpret_cast<WorkerWSearch*>(context);
    search->iconHost = window;
    search->found = FindWindowExA(nullptr, window, "WorkerW", nullptr);
    return FALSE;
}

bool IsBeforeWindows8()
{
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof(version);
    GetVersionExA(&version);
    return version.dwMajorVersion * 100 + version.dwMinorVersion < 602;
}
}  // namespace

void CD3DApplication::FindWallpaperWindow()
{
    const bool layered = WindowsBuildNumber() > kLayeredDesktopBuild;
    m_Windows.SetWallpaperHost(nullptr, layered);
    HWND progman = FindWindowA("Progman", "Program Manager");
    if (!progman)
        return;
    for (const LPARAM lParam : {0, 1})
        SendMessageTimeoutA(progman, kSpawnWallpaperLayer, kSpawnWallpaperLayerCode, lParam, SMTO_NORMAL,
                            kShellAnswerMilliseconds, nullptr);
    if (layered)
    {
        m_Windows.SetWallpaperHost(progman, layered);
        return;
    }
    const DWORD searchStart = GetTickCount();
    bool iconViewFound = false;
    while (GetTickCount() - searchStart <= kWallpaperSearchMilliseconds)
    {
        WorkerWSearch search;
        EnumWindows(FindWorkerWBehindIcons, reinterpret_cast<LPARAM>(&search));
        iconViewFound = iconViewFound || search.iconHost;
        if (!search.found)
        {
            Sleep(kWallpaperSearchStep);
            continue;
        }
        // Before Windows 8 that WorkerW would cover the wallpaper: it is hidden and Progman hosts
        // the wallpaper instead.
        if (IsBeforeWindows8())
        {
            ShowWindow(search.found, SW_HIDE);
            m_Windows.SetWallpaperHost(progman, layered);
        }
        else
        {
            m_Windows.SetWallpaperHost(search.found, layered);
        }
        return;
    }
    // Icons still on Progman: a window under it would cover them, so the start fails.
    if (!iconViewFound)
        return;
    // The icons went to a worker window of their own but no wallpaper window followed them. Progman
    // lies behind that worker window, so the wallpaper goes under Progman as before Windows 8; the
    // icons' own worker window is neither taken (the pond would cover the icons) nor hidden.
    LogPrint(GlobalLog, "No wallpaper window behind the desktop icons: using Program Manager.\n");
    m_Windows.SetWallpaperHost(progman, layered);
}

// Bounded like the search: a hung desktop shell must not hang the wallpaper.
void RefreshDesktop()
{
    if (HWND progman = FindWindowA("Progman", "Program Manager"))
        SendMessageTimeoutA(progman, kSpawnWallpaperLayer, kSpawnWallpaperLayerCode, 1, SMTO_NORMAL,
                            kShellAnswerMilliseconds, nullptr);
}

bool IsDisplayModeChanged(const CDeviceSetup& devices, uint32_t adapter)
{
    IDirect3D9* const d3d = devices.GetDirect3D();
    if (!d3d || adapter >= devices.Adapters().GetCount())
        return false;
    D3DDISPLAYMODE current = {};
    if (FAILED(d3d->GetAdapterDisplayMode(adapter, &current)))
        return false;
    const D3DDISPLAYMODE& start = devices.Adapters().Get(adapter).d3ddmDesktop;
    return current.Width != start.Width || current.Height != start.Height;
}
