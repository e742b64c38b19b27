// The settings dialog's adapters and its monitor, video mode and aspect ratio lists.
#include "SettingsDlg.h"

#include "Engine/Statistics/StatisticsRegistry.h"
#include "Engine/Utils/ComRef.h"
#include "Engine/Utils/Log.h"
#include "SettingsLists.h"
#include "SettingsUsage.h"

void CSettingsDlg::EnumerateAdapters()
{
    ComRef<IDirect3D9> direct3D;
    // A null factory result leaves the monitor and mode lists empty; the dialog still opens.
    direct3D.Attach(m_Hardware.createDirect3D());
    if (!direct3D)
    {
        LogPrint(GlobalLog, "Direct3D is not available: no monitors and video modes to choose from\n");
        return;
    }
    // This overwrites the caps read in LoadSettings, and ShowGamma and FillMonitorList then use
    // these values.
    direct3D->GetDeviceCaps(0, D3DDEVTYPE_HAL, &m_FirstAdapterCaps);
    const HRESULT listed = m_Adapters.Enumerate(*direct3D, m_Hardware.describeMonitor);
    // The interface is released once the adapters are listed, since nothing after this uses it.
    direct3D.Reset();
    if (FAILED(listed))
    {
        LogPrint(GlobalLog, "No display adapter has a usable Direct3D device\n");
        return;
    }
    // A monitor that is no longer there (or a number that was never one) is not kept.
    const UINT curMonitor = static_cast<UINT>(m_Store.GetInt("CurMonitor"));
    // With two monitors, a stored 2 is out of range and becomes 0. Values stored as negative turn
    // into large unsigned numbers and are reset too.
    if (curMonitor >= m_Adapters.GetMonitorCount())
    {
        LogPrint(GlobalLog, "Monitor %u is not there: monitor 0 is chosen\n", curMonitor);
        m_Store.SetInt("CurMonitor", 0);
    }
    // Monitor sizes are sent only when analytics are allowed.
    if (!IsAnalyticsDisabled())
        SendSettingsUsageEvent(MonitorSizes());
}

std::vector<ScreenSize> CSettingsDlg::MonitorSizes() const
{
    std::vector<ScreenSize> sizes;
    for (UINT i = 0; i < m_Adapters.GetMonitorCount(); ++i)
    {
        const RECT& rect = m_Adapters.GetMonitor(i).Rect;
        // The size comes from the monitor rectangle, so a rectangle from 0 to 1920 wide gives a
        // width of 1920.
        sizes.push_back({rect.right - rect.left, rect.bottom - rect.top});
    }
    return sizes;
}

void CSettingsDlg::FillMonitorList()
{
    const CWindow& list = m_Controls.monitor;
    m_Controls.blankScreens.SetCheck(m_Store.GetInt("ShowBlackScreens") != 0);
    const bool severalMonitors = m_Adapters.GetMonitorCount() > 1;
    // With a single monitor there is nothing to choose or blank, so both controls are disabled.
    m_Controls.blankScreens.Enable(severalMonitors);
    list.Enable(severalMonitors);
    const ListContent content =
        BuildMonitorList(m_Adapters, static_cast<UINT>(m_Store.GetInt("CurMonitor")),
                         m_Store.GetInt("EnableMultiMonitorMode") != 0, m_FirstAdapterCaps.NumberOfAdaptersInGroup);
    ShowList(list, content);
    // A selected multi-monitor entry covers every screen, so blank screens are turned off, as
    // OnMonitorSelected also does.
    if (content.Selected >= 0 && content.Entries[content.Selected].Data >= kMultiMonitorEntry)
        m_Controls.blankScreens.Enable(false);
}

void CSettingsDlg::FillModeList()
{
    const UINT monitor = static_cast<UINT>(m_Store.GetInt("CurMonitor"));
    // The per-monitor name is tried first, and then the plain one: monitor 1 reads
    // "UseDesktopRes1", else "UseDesktopRes".
    const int useDesktop = m_Store.GetIntWithFallback(MonitorSetting("UseDesktopRes", monitor), "UseDesktopRes");
    D3DDISPLAYMODE wanted = {};
    if (useDesktop != 0)
    {
        wanted = GetCurrentDesktopMode();
    }
    else
    {
        wanted.Width = static_cast<UINT>(m_Store.GetIntWithFallback(MonitorSetting("ModeWidth", monitor), "ModeWidth"));
        wanted.Height =
            static_cast<UINT>(m_Store.GetIntWithFallback(MonitorSetting("ModeHeight", monitor), "ModeHeight"));
        wanted.Format = static_cast<D3DFORMAT>(
            m_Store.GetIntWithFallback(MonitorSetting("ModeFormat", monitor), "ModeFormat"));
    }
    // The wanted mode is looked up in this monitor's list, and that index becomes the list's
    // selection.
    const int selected = m_Adapters.FindDisplayMode(monitor, wanted.Width, wanted.Height, wanted.Format);
    m_Controls.useDesktop.SetCheck(useDesktop != 0);
    m_Controls.videoMode.Enable(useDesktop == 0);
    ShowList(m_Controls.videoMode, BuildModeList(m_Adapters, monitor, selected));
}

void CSettingsDlg::FillAspectRatioList(const CWindow& list)
{
    ShowList(list, BuildAspectRatioList(m_Store.GetInt("MonitorAspectRatio")));
}

bool CSettingsDlg::GetCurrentMonitor(UINT& monitor)
{
    monitor = static_cast<UINT>(m_Store.GetInt("CurMonitor"));
    // The number is written even when false is returned, so callers must check the result before
    // using it.
    return monitor < m_Adapters.GetMonitorCount();
}

std::string CSettingsDlg::MonitorSetting(const char* setting, UINT monitor)
{
    // Monitor 0 gives "ModeWidth", and monitor 2 gives "ModeWidth2".
    return monitor < 1 ? std::string(setting) : FormatTemp("%s%u", setting, monitor);
}

D3DDISPLAYMODE CSettingsDlg::GetCurrentDesktopMode()
{
    UINT monitor = 0;
    return GetCurrentMonitor(monitor) ? m_Adapters.GetAdapter(monitor).DesktopMode : D3DDISPLAYMODE{};
}
