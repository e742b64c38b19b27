// The composed desktop for the renderer's wallpaper runs: the renderer's Wine version set to
// Windows 10 (whose desktop composes) for the life of an object, and the windows the desktop shell
// stand-in makes: the worker window behind the icons and the renderer's window in it.
//   const CScopedWindows10Renderer windows10;
//   const CDesktopShellProcess shell(kDesktopShellFixturePath);
//   ... const HWND window = FindComposedWallpaperWindow();
#pragma once

#include "ScopedUserText.h"

#include <windows.h>

namespace RendererTest
{
constexpr char kDesktopShellFixturePath[] = "..\\testbin\\DesktopShellFixture.exe";

class CScopedWindows10Renderer
{
public:
    CScopedWindows10Renderer() { WriteUserText(kKey, "Version", "win10"); }
    ~CScopedWindows10Renderer() { RegDeleteKeyA(HKEY_CURRENT_USER, kKey); }
    CScopedWindows10Renderer(const CScopedWindows10Renderer&) = delete;
    CScopedWindows10Renderer& operator=(const CScopedWindows10Renderer&) = delete;

private:
    static constexpr char kKey[] = "Software\\Wine\\AppDefaults\\Pondwick 3D Screensaver.exe";
};

// The worker window after the one that holds the icon view.
inline HWND FindWallpaperHost()
{
    for (HWND worker = FindWindowExA(nullptr, nullptr, "WorkerW", nullptr); worker;
         worker = FindWindowExA(nullptr, worker, "WorkerW", nullptr))
    {
        if (FindWindowExA(worker, nullptr, "SHELLDLL_DefView", nullptr))
            return FindWindowExA(nullptr, worker, "WorkerW", nullptr);
    }
    return nullptr;
}

// The renderer's window behind the icons; null while there is none.
inline HWND FindComposedWallpaperWindow()
{
    const HWND host = FindWallpaperHost();
    return host ? FindWindowExA(host, nullptr, "Direct3D Window", nullptr) : nullptr;
}
}  // namespace RendererTest
