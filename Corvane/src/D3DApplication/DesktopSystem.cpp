/*
 * Implements the desktop interface against the live Windows session. The wallpaper picture goes
 * through SystemParametersInfo and the background colour through the system colours. The wallpaper
 * style is read and written in the current user's desktop registry key, composition is queried
 * through the DWM, and DirectDraw is made through the loader with a logged message on failure. The
 * class keeps no state of its own, so its methods can be called in any order, and
 * GetRealDesktopSystem hands out one shared instance.
 */
#include "Engine/D3DApplication/DesktopSystem.h"

#include "Engine/D3DApplication/MonitorWindows.h"
#include "Engine/System/DirectDrawLoader.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/Registry.h"

#include <ddraw.h>
#include <dwmapi.h>

namespace
{
constexpr char kDesktopKey[] = "Control Panel\\Desktop";
constexpr char kStyleValue[] = "WallpaperStyle";
// Size of the path buffer, also passed to SPI_GETDESKWALLPAPER as its limit.
constexpr UINT kWallpaperPathLength = 260;
// By DirectDrawLoadStep.
constexpr const char* kDirectDrawLoadErrors[] = {
    "Error at COverlay::InitDirectDraw failed to load DDRAW.DLL\n",
    "Error failed to load function DirectDrawCreateEx from dll.\n",
    "Error failed to creat IID_IDirectDraw7.\n",
};

class CRealDesktopSystem : public IDesktopSystem
{
public:
    std::string GetWallpaper() override
    {
        // Zero-filled, so a failing query returns an empty string.
        char path[kWallpaperPathLength] = {};
        SystemParametersInfoA(SPI_GETDESKWALLPAPER, kWallpaperPathLength, path, 0);
        return path;
    }

    bool SetWallpaper(const std::string& path) override
    {
        // SPIF_SENDCHANGE broadcasts the change to other windows; a non-zero return means success.
        return SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, const_cast<char*>(path.c_str()), SPIF_SENDCHANGE) != 0;
    }

    std::string GetWallpaperStyle() override
    {
        std::string style;
        // Read from HKCU on every call, so DesktopWallpaper sees a style the user changed
        // meanwhile.
        RegistryReadString(HKEY_CURRENT_USER, kDesktopKey, kStyleValue, style, false);
        return style;
    }

    // Flushed at once: the shell reads the style when the picture is set right after.
    void SetWallpaperStyle(const std::string& style) override
    {
        HKEY key = nullptr;
        // The key is made if missing; if it cannot be opened, nothing is written.
        if (RegCreateKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                            nullptr, &key, nullptr) != ERROR_SUCCESS)
            return;
        RegSetValueExA(key, kStyleValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(style.c_str()),
                       static_cast<DWORD>(style.size()));
        RegFlushKey(key);
        RegCloseKey(key);
    }

    COLORREF GetBackgroundColor() override { return GetSysColor(COLOR_BACKGROUND); }

    bool SetBackgroundColor(COLORREF color) override
    {
        const INT element = COLOR_BACKGROUND;
        return SetSysColors(1, &element, &color) != 0;
    }

    // A null window invalidates every window with its background erased, so the desktop repaints
    // with the new settings.
    void RedrawDesktop() override { InvalidateRect(nullptr, nullptr, TRUE); }

    bool IsCompositionEnabled() override
    {
        BOOL enabled = FALSE;
        // A failed query counts as composition off.
        return SUCCEEDED(DwmIsCompositionEnabled(&enabled)) && enabled;
    }

    void SwitchComposition(bool on) override { SetDesktopComposition(on ? 1 : 0); }

    HRESULT CreateDirectDraw(IDirectDraw7** directDraw) override
    {
        DirectDrawLoadStep failedStep;
        const HRESULT result = CreateDefaultDirectDraw(directDraw, &failedStep);
        if (SUCCEEDED(result))
            return result;
        // failedStep indexes the three-entry message table, so it must hold one of those steps
        // whenever creation fails.
        LogPrint(GlobalLog, "%s", kDirectDrawLoadErrors[static_cast<int>(failedStep)]);
        return result;
    }
};
}  // namespace

IDesktopSystem& GetRealDesktopSystem()
{
    // Function-local static, built on first call and shared by every caller.
    static CRealDesktopSystem system;
    return system;
}
