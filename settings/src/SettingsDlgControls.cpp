// What the settings dialog's controls do when the user operates them: each changes its setting at
// once and updates the controls that depend on it.
#include "SettingsDlg.h"

#include "Autorun.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/Translator.h"
#include "PlaylistDlg.h"
#include "ProductInfo.h"
#include "RegistryWriteError.h"
#include "RendererLocation.h"
#include "SettingsLists.h"
#include "SettingsResources.h"
#include "SettingsUsage.h"
#include "Website.h"

#include <shellapi.h>

LRESULT CSettingsDlg::OnUseDesktopSettings(const WindowMessage&)
{
    const bool checked = m_Controls.useDesktop.IsChecked();
    // The setting's name is built from the stored monitor number before that number is checked
    // against the listed monitors, so monitor 1 writes "UseDesktopRes1".
    const UINT monitor = static_cast<UINT>(m_Store.GetInt("CurMonitor"));
    m_Store.SetInt(MonitorSetting("UseDesktopRes", monitor), checked ? 1 : 0);
    m_Controls.useDesktop.SetCheck(checked);
    // The mode list can be used only while the desktop resolution is not used.
    m_Controls.videoMode.Enable(!checked);
    UINT listed = 0;
    // Without a listed monitor, the check box and the enabling are stored, but the list selection
    // is left as it is.
    if (!GetCurrentMonitor(listed))
        return 0;
    const D3DDISPLAYMODE desktop = m_Adapters.GetAdapter(listed).DesktopMode;
    int shown = m_Adapters.FindDisplayMode(listed, desktop.Width, desktop.Height, desktop.Format);
    if (!checked)
    {
        // The mode chosen in this dialog, else the one stored for the monitor.
        shown = m_Adapters.GetMonitor(listed).SelectedMode;
        if (shown < 0)
            shown = m_Adapters.FindDisplayMode(
                listed, static_cast<UINT>(m_Store.GetIntWithFallback(MonitorSetting("ModeWidth", listed), "ModeWidth")),
                static_cast<UINT>(m_Store.GetIntWithFallback(MonitorSetting("ModeHeight", listed), "ModeHeight")),
                static_cast<D3DFORMAT>(m_Store.GetIntWithFallback(MonitorSetting("ModeFormat", listed), "ModeFormat")));
    }
    m_Controls.videoMode.SetCurSel(shown);
    return 0;
}

LRESULT CSettingsDlg::OnVideoModeSelected(const WindowMessage&)
{
    UINT monitor = 0;
    LPARAM index = 0;
    // The item data of a mode entry is its index in the first device's mode list, and the guards
    // below keep that index within ModeCount.
    if (!GetCurrentMonitor(monitor) || !GetSelectedData(m_Controls.videoMode, index))
        return 0;
    const AdapterChoice& adapter = m_Adapters.GetAdapter(monitor);
    if (adapter.DeviceCount == 0 || index < 0 || static_cast<UINT>(index) >= adapter.Devices[0].ModeCount)
        return 0;
    // Remembering the index lets OnUseDesktopSettings go back to this mode when "use desktop" is
    // unchecked again.
    m_Adapters.GetMonitor(monitor).SelectedMode = static_cast<int>(index);
    const ModeChoice& mode = adapter.Devices[0].Modes[index];
    m_Store.SetInt(MonitorSetting("ModeWidth", monitor), static_cast<int>(mode.Width));
    m_Store.SetInt(MonitorSetting("ModeHeight", monitor), static_cast<int>(mode.Height));
    m_Store.SetInt(MonitorSetting("ModeFormat", monitor), static_cast<int>(mode.Format));
    return 0;
}

LRESULT CSettingsDlg::OnMonitorSelected(const WindowMessage&)
{
    LPARAM data = 0;
    if (!GetSelectedData(m_Controls.monitor, data) || data < 0)
        return 0;
    // Item data at or above kMultiMonitorEntry marks a multi-monitor entry: for example,
    // kMultiMonitorEntry + 1 selects monitor 1 in multi-monitor mode, while a plain 1 selects it
    // alone.
    const bool multiMonitor = data >= kMultiMonitorEntry;
    const UINT monitor = static_cast<UINT>(multiMonitor ? data - kMultiMonitorEntry : data);
    if (monitor >= m_Adapters.GetMonitorCount())
        return 0;
    m_Store.SetInt("EnableMultiMonitorMode", multiMonitor ? 1 : 0);
    m_Store.SetInt("CurMonitor", static_cast<int>(monitor));
    // The mode list is rebuilt for the new monitor's per-monitor settings.
    FillModeList();
    // This is the same rule FillMonitorList keeps: blank screens are offered only with several
    // monitors and outside multi-monitor mode.
    m_Controls.blankScreens.Enable(m_Adapters.GetMonitorCount() > 1 && m_Store.GetInt("EnableMultiMonitorMode") == 0);
    return 0;
}

LRESULT CSettingsDlg::OnBlankScreens(const WindowMessage& message)
{
    StoreCheck(message.GetCommandId(), "ShowBlackScreens", false);
    return 0;
}

LRESULT CSettingsDlg::OnAspectRatioChanged(const WindowMessage&)
{
    // CBN_SELCHANGE fires while the list is still being browsed, so this only updates widescreen
    // availability and stores nothing.
    LPARAM code = 0;
    if (GetSelectedData(m_Controls.aspectRatio, code))
        EnableWidescreen(static_cast<int>(code));
    return 0;
}

LRESULT CSettingsDlg::OnAspectRatioSelected(const WindowMessage&)
{
    LPARAM code = 0;
    // The code is stored only once the selection is confirmed.
    if (GetSelectedData(m_Controls.aspectRatio, code))
        m_Store.SetInt("MonitorAspectRatio", static_cast<int>(code));
    return 0;
}

LRESULT CSettingsDlg::OnWidescreenEmulation(const WindowMessage& message)
{
    StoreCheck(message.GetCommandId(), "WidescreenMode", false);
    return 0;
}

LRESULT CSettingsDlg::OnExitOnMouseMove(const WindowMessage& message)
{
    // Inverted: a checked "exit on mouse move" box stores 0 in DisableOnMouseActivate.
    StoreCheck(message.GetCommandId(), "DisableOnMouseActivate", true);
    return 0;
}

LRESULT CSettingsDlg::OnEnableSounds(const WindowMessage& message)
{
    StoreCheck(message.GetCommandId(), "DisableSound", true);
    // This is called after StoreCheck because it reads the stored value.
    EnableSoundControls();
    return 0;
}

LRESULT CSettingsDlg::OnEnableMusic(const WindowMessage& message)
{
    StoreCheck(message.GetCommandId(), "DisableMusic", true);
    EnableMusicControls();
    return 0;
}

LRESULT CSettingsDlg::OnPlayMyMusic(const WindowMessage& message)
{
    StoreCheck(message.GetCommandId(), "UsePlaylist", false);
    EnableMusicControls();
    return 0;
}

LRESULT CSettingsDlg::OnEditPlaylist(const WindowMessage&)
{
    CPlaylistDlg playlist(kProductSettingsKey);
    // The playlist editor is a modal dialog owned by the active window, and -1 means it could not
    // be created.
    if (playlist.DoModal(IDD_PLAYLIST, GetActiveWindow()) == -1)
        LogPrint(GlobalLog, "ERROR: the playlist editor could not be opened: %lu\n", GetLastError());
    return 0;
}

LRESULT CSettingsDlg::OnRunAtStartup(const WindowMessage&)
{
    const std::string command = MakeAutorunCommand(ReadInstallFolder());
    // An empty string is written when the box is unchecked. The value is written at once, so
    // Cancel does not undo it.
    if (WriteAutorunValue(m_Controls.runAtStartup.IsChecked() ? command : std::string()))
        return 0;
    LogPrint(GlobalLog, "ERROR: the autorun value could not be written to the registry\n");
    ShowRegistryWriteError(m_hWnd);
    // The box shows what Windows will do.
    m_Controls.runAtStartup.SetCheck(IsAutorunOn(ReadAutorunValue(), command));
    return 0;
}

LRESULT CSettingsDlg::OnVisitWebsite(const WindowMessage&)
{
    SendSettingsEvent("VisitWebsiteClicked");
    const std::string address = GetWebsiteAddress(GlobalTranslator.GetLanguageTag());
    // The language tag picks the address, and the shell opens it with the default handler.
    ShellExecuteA(nullptr, nullptr, address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return 0;
}

LRESULT CSettingsDlg::OnHScroll(const WindowMessage& message)
{
    // Every movement counts (dragging, keys, clicks), whatever its scroll code.
    const HWND control = message.GetControl();
    if (control == nullptr)
        return 0;
    // Messages from any control not in kTrackbars find no row and change nothing.
    for (const Trackbar& trackbar : kTrackbars)
    {
        if ((m_Controls.*trackbar.trackbar).GetHandle() != control)
            continue;
        // The position goes straight into the store, within the range that ShowTrackbar set.
        m_Store.SetInt(trackbar.setting, (m_Controls.*trackbar.trackbar).GetTrackPos());
        ShowTrackbarLabel(trackbar);
        break;
    }
    return 0;
}

void CSettingsDlg::StoreCheck(int id, const char* setting, bool inverted)
{
    const bool checked = GetDlgItem(id).IsChecked();
    // Checked with not inverted stores 1, checked with inverted stores 0, and unchecked with
    // inverted stores 1.
    m_Store.SetInt(setting, checked != inverted ? 1 : 0);
}

bool CSettingsDlg::GetSelectedData(const CWindow& list, LPARAM& data)
{
    const int selected = list.GetCurSel();
    // A list with nothing selected gives CB_ERR, which is -1, so this test covers it.
    if (selected < 0)
        return false;
    data = list.GetItemData(selected);
    return true;
}
