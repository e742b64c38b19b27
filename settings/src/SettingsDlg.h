// The settings dialog (dialog 2003): shows the user's settings, lets them be changed, and on OK
// writes them to the registry and tells a running renderer to read them again. Cancel and closing
// the window write nothing. Each control changes its setting at once and updates what depends on
// it; "Run at Windows startup" and the playlist editor write their own values when used.
#pragma once

#include "AdapterChoices.h"
#include "Dialog.h"
#include "GraphicsHardware.h"
#include "MessageMap.h"
#include "SettingsStore.h"

#include <d3d9.h>

#include <vector>

struct ScreenSize;

// What the dialog asks of the machine's displays; tests put fakes in.
struct DisplayHardware
{
    Direct3DFactory createDirect3D = CreateSystemDirect3D;
    MonitorDescriber describeMonitor = DescribeMonitor;
    std::function<uint32_t(const Direct3DFactory&)> queryVideoMemory = QueryVideoMemory;
};

class CSettingsDlg : public CDialogImpl
{
public:
    explicit CSettingsDlg(DisplayHardware hardware = DisplayHardware());

    bool ProcessWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD mapId) override;

private:
    // The controls whose state follows the settings.
    struct Controls
    {
        CWindow monitor, blankScreens, videoMode, useDesktop, gamma, gammaLabel, enableSounds, soundsVolume,
            soundsLabel, enableMusic, musicVolume, musicLabel, exitOnMouse, runAtStartup, aspectRatio,
            widescreen, playMyMusic, editPlaylist, qualityLabel, quality;
    };

    // A trackbar, the setting it moves and the label that shows the setting.
    struct Trackbar
    {
        CWindow Controls::*trackbar;
        const char* setting;
        CWindow Controls::*label;
        std::string (*formatLabel)(int value);
        int maximum;
    };
    static const Trackbar kTrackbars[4];

    LRESULT OnInitDialog(const WindowMessage& message);
    LRESULT OnOK(const WindowMessage& message);
    LRESULT OnCancel(const WindowMessage& message);
    LRESULT OnDestroy(const WindowMessage& message);

    LRESULT OnUseDesktopSettings(const WindowMessage& message);
    LRESULT OnVideoModeSelected(const WindowMessage& message);
    LRESULT OnMonitorSelected(const WindowMessage& message);
    LRESULT OnBlankScreens(const WindowMessage& message);
    LRESULT OnAspectRatioChanged(const WindowMessage& message);
    LRESULT OnAspectRatioSelected(const WindowMessage& message);
    LRESULT OnWidescreenEmulation(const WindowMessage& message);
    LRESULT OnExitOnMouseMove(const WindowMessage& message);
    LRESULT OnEnableSounds(const WindowMessage& message);
    LRESULT OnEnableMusic(const WindowMessage& message);
    LRESULT OnPlayMyMusic(const WindowMessage& message);
    LRESULT OnEditPlaylist(const WindowMessage& message);
    LRESULT OnRunAtStartup(const WindowMessage& message);
    LRESULT OnVisitWebsite(const WindowMessage& message);
    LRESULT OnHScroll(const WindowMessage& message);

    // The first adapter's facts, then the settings for them.
    void LoadSettings();
    // Reports a failure to the user; false then.
    bool SaveSettings();
    // The adapters, their modes and monitors; "CurMonitor" beyond them goes back to 0.
    void EnumerateAdapters();
    // The width and height of each listed monitor, for the usage statistics.
    std::vector<ScreenSize> MonitorSizes() const;

    void FetchControls();
    void ShowExitOnMouse();
    void ShowGamma();
    void ShowWidescreen();
    void ShowSounds();
    void ShowAutorun();
    void ShowMusic();
    void ShowQuality();
    void ShowTitleAndIcon();
    void ShowTrackbar(const Trackbar& trackbar);
    void ShowTrackbarLabel(const Trackbar& trackbar);

    void FillMonitorList();
    void FillModeList();
    void FillAspectRatioList(const CWindow& list);

    void EnableSoundControls();
    void EnableMusicControls();
    void EnableWidescreen(int aspectCode);

    // The check box's state stored in the setting, inverted for the "Enable ..." boxes whose setting
    // disables.
    void StoreCheck(int id, const char* setting, bool inverted);
    // The current monitor, when it is one of the listed monitors.
    bool GetCurrentMonitor(UINT& monitor);
    // The setting's name for that monitor: the plain name for monitor 0, the name and number else.
    static std::string MonitorSetting(const char* setting, UINT monitor);
    D3DDISPLAYMODE GetCurrentDesktopMode();
    // The entry's item data of a list's selection; false when nothing is selected.
    static bool GetSelectedData(const CWindow& list, LPARAM& data);

    DisplayHardware m_Hardware;
    CSettingsStore m_Store;
    D3DCAPS9 m_FirstAdapterCaps = {};
    D3DADAPTER_IDENTIFIER9 m_FirstAdapterIdentifier = {};
    CAdapterChoices m_Adapters;
    Controls m_Controls;
    HICON m_hIcon = nullptr;
};
