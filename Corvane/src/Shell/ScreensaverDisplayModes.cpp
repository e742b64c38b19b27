// The screensaver application's choices before the device exists: the graphics quality it logs,
// windowed or full screen, and each monitor's display mode with the formats that mode offers.
#include "Engine/Shell/ScreensaverApp.h"

#include "Engine/Graphics/FormatNames.h"
#include "Engine/Utils/Log.h"

namespace
{
// The integer of the monitor's numbered entry ("UseDesktopRes1"), or of the plain one when the
// numbered entry is unset; 0 for an entry of another type.
int PerMonitorSetting(Node& settings, const char* key, uint32_t adapter)
{
    const std::string numbered = key + std::to_string(adapter);
    const NodeValue& value = settings.GetWithFallback(numbered, key);
    return value.GetType() == NodeValue::TypeInt ? value.GetInt() : 0;
}

const char* MonitorName(const CMonitorWindows& windows, uint32_t adapter)
{
    for (uint32_t i = 0; i < windows.GetMonitorCount(); ++i)
    {
        const MonitorRecord& monitor = windows.GetMonitor(i);
        if (monitor.nAdapterOrdinal == static_cast<int32_t>(adapter))
            return monitor.szAdapterText;
    }
    return "";
}
}  // namespace

HRESULT CScreensaverApp::InitApplication()
{
    ReadSettings();
    if (SettingsValues().HasValue("GraphicsQuality", NodeValue::TypeInt))
        LogPrint(GlobalLog, "Setting graphics quality: %i\n", m_Settings.GetInt("GraphicsQuality"));
    // The wallpaper was made windowed before the framework's start, for its window; it stays so.
    if (!IsWallpaperMode())
        Devices().SetWindowed(static_cast<int>(*Tuning().GetValuePointerWithDefault("Windowed", 0.0f)) != 0);
    SelectDisplayMode(Windows().GetCurrentMonitor());
    return S_OK;
}

void CScreensaverApp::SelectDisplayMode(uint32_t adapter)
{
    CDisplayAdapters& adapters = Devices().Adapters();
    if (adapter >= adapters.GetCount())
    {
        LogPrint(GlobalLog, "Monitor %u has no display adapter; its display mode stays\n", adapter);
        return;
    }
    AdapterRecord& record = adapters.Get(adapter);
    record.dwCurrentDevice = 0;

    Node& settings = SettingsValues();
    const bool useDesktop = PerMonitorSetting(settings, "UseDesktopRes", adapter) != 0;
    D3DDISPLAYMODE mode = {};
    mode.Width = static_cast<UINT>(PerMonitorSetting(settings, "ModeWidth", adapter));
    mode.Height = static_cast<UINT>(PerMonitorSetting(settings, "ModeHeight", adapter));
    mode.Format = static_cast<D3DFORMAT>(PerMonitorSetting(settings, "ModeFormat", adapter));
    if (useDesktop || IsWallpaperMode())
        Devices().GetDirect3D()->GetAdapterDisplayMode(adapter, &mode);
    record.devices[0].dwCurrentMode = adapters.FindDisplayMode(adapter, mode);

    LogPrint(GlobalLog, "Monitor %s:\n", MonitorName(Windows(), adapter));
    LogPrint(GlobalLog, useDesktop ? "Setting desktop resolution: %ux%ux%s\n" : "Setting video mode: %ux%ux%s\n",
             mode.Width, mode.Height, GetFormatName(mode.Format));
    LogPrint(GlobalLog, "Supported texture formats for %s:\n", GetFormatName(mode.Format));
    Devices().LogTextureFormats(0, mode.Format);
    LogPrint(GlobalLog, "Supported depth/stencil buffer formats for %s:\n", GetFormatName(mode.Format));
    Devices().LogDepthStencilFormats(mode.Format);
    LogPrint(GlobalLog, "Supported render target texture formats for %s:\n", GetFormatName(mode.Format));
    Devices().LogTextureFormats(D3DUSAGE_RENDERTARGET, mode.Format);
    LogPrint(GlobalLog, "\n");
}
