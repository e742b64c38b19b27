// The settings dialog (dialog 2003): shows the user's settings, lets them be changed, and on OK
// writes them to the registry and tells a running renderer to read them again. Cancel and closing
// the window write nothing.
#pragma once

#include "Dialog.h"
#include "MessageMap.h"
#include "SettingsStore.h"

#include <d3d9.h>

class CSettingsDlg : public CDialogImpl
{
public:
    CSettingsDlg() = default;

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

    LRESULT OnInitDialog(const WindowMessage& message);
    LRESULT OnOK(const WindowMessage& message);
    LRESULT OnCancel(const WindowMessage& message);
    LRESULT OnDestroy(const WindowMessage& message);

    // The first adapter's facts, then the settings for them.
    void LoadSettings();
    // Reports a failure to the user; false then.
    bool SaveSettings();

    void FetchControls();
    void ShowExitOnMouse();
    void ShowGamma();
    void ShowWidescreen();
    void ShowSounds();
    void ShowAutorun();
    void ShowMusic();
    void ShowQuality();
    void ShowTitleAndIcon();

    CSettingsStore m_Store;
    D3DCAPS9 m_FirstAdapterCaps = {};
    D3DADAPTER_IDENTIFIER9 m_FirstAdapterIdentifier = {};
    Controls m_Controls;
    HICON m_hIcon = nullptr;
};
