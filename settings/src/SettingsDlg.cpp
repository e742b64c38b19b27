#include "SettingsDlg.h"

#include "Autorun.h"
#include "DialogRules.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/Translator.h"
#include "GraphicsHardware.h"
#include "InterfaceLanguage.h"
#include "Module.h"
#include "RendererLocation.h"
#include "RendererNotification.h"
#include "SettingsResources.h"
#include "SettingsTexts.h"

namespace
{
const char kRegistryWriteError[] =
    "Error writing to the system registry. Please NOTE: You need to have sufficient administrative rights to run "
    "this program successfully.";
}  // namespace

bool CSettingsDlg::ProcessWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                        DWORD mapId)
{
    static const MessageMapEntry<CSettingsDlg> kMessageMap[] = {
        MessageEntry(WM_INITDIALOG, &CSettingsDlg::OnInitDialog),
        CommandEntry(IDCANCEL, BN_CLICKED, &CSettingsDlg::OnCancel),
        CommandEntry(IDOK, BN_CLICKED, &CSettingsDlg::OnOK),
        MessageEntry(WM_CLOSE, &CSettingsDlg::OnCancel),
        MessageEntry(WM_DESTROY, &CSettingsDlg::OnDestroy),
    };
    if (mapId != 0)
        return false;
    return DispatchMessageMap(*this, kMessageMap, WindowMessage{message, wParam, lParam}, result);
}

LRESULT CSettingsDlg::OnInitDialog(const WindowMessage&)
{
    UseInterfaceLanguage();
    GlobalTranslator.TranslateWindow(m_hWnd);
    FetchControls();
    LoadSettings();
    ShowExitOnMouse();
    ShowGamma();
    ShowWidescreen();
    ShowSounds();
    ShowAutorun();
    ShowMusic();
    ShowQuality();
    ShowTitleAndIcon();
    // The system gives the focus to the first tab stop.
    return TRUE;
}

LRESULT CSettingsDlg::OnOK(const WindowMessage&)
{
    // A failed save keeps the dialog open with the user's changes, so nothing unsaved is announced.
    if (!SaveSettings())
        return 0;
    NotifyRendererSettingsChanged();
    EndDialog(0);
    return 0;
}

LRESULT CSettingsDlg::OnCancel(const WindowMessage&)
{
    EndDialog(0);
    return 0;
}

LRESULT CSettingsDlg::OnDestroy(const WindowMessage&)
{
    if (m_hIcon != nullptr)
        DestroyIcon(m_hIcon);
    m_hIcon = nullptr;
    PostQuitMessage(0);
    return 0;
}

void CSettingsDlg::LoadSettings()
{
    if (!ReadFirstAdapter(m_FirstAdapterCaps, m_FirstAdapterIdentifier))
        LogPrint(GlobalLog, "Direct3D is not available: the graphics hardware is not known\n");
    m_Store.Load(MakeHardwareFacts(m_FirstAdapterCaps, m_FirstAdapterIdentifier, QueryVideoMemory()));
}

bool CSettingsDlg::SaveSettings()
{
    if (m_Store.Save())
        return true;
    MessageBoxA(m_hWnd, Translate(kRegistryWriteError).c_str(), Translate("Error!").c_str(), MB_ICONERROR | MB_OK);
    return false;
}

void CSettingsDlg::FetchControls()
{
    struct ControlRecord
    {
        int id;
        CWindow Controls::*member;
    };
    static const ControlRecord kControls[] = {
        {IDC_MONITOR, &Controls::monitor},           {IDC_BLANK_SCREENS, &Controls::blankScreens},
        {IDC_VIDEO_MODE, &Controls::videoMode},      {IDC_USE_DESKTOP, &Controls::useDesktop},
        {IDC_GAMMA, &Controls::gamma},               {IDC_GAMMA_LABEL, &Controls::gammaLabel},
        {IDC_ENABLE_SOUNDS, &Controls::enableSounds}, {IDC_SOUNDS_VOLUME, &Controls::soundsVolume},
        {IDC_SOUNDS_LABEL, &Controls::soundsLabel},   {IDC_ENABLE_MUSIC, &Controls::enableMusic},
        {IDC_MUSIC_VOLUME, &Controls::musicVolume},   {IDC_MUSIC_LABEL, &Controls::musicLabel},
        {IDC_EXIT_ON_MOUSE, &Controls::exitOnMouse},  {IDC_RUN_AT_STARTUP, &Controls::runAtStartup},
        {IDC_ASPECT_RATIO, &Controls::aspectRatio},   {IDC_WIDESCREEN, &Controls::widescreen},
        {IDC_PLAY_MY_MUSIC, &Controls::playMyMusic},  {IDC_EDIT_PLAYLIST, &Controls::editPlaylist},
        {IDC_QUALITY_LABEL, &Controls::qualityLabel}, {IDC_QUALITY, &Controls::quality},
    };
    for (const ControlRecord& control : kControls)
        m_Controls.*control.member = GetDlgItem(control.id);
}

void CSettingsDlg::ShowExitOnMouse()
{
    m_Controls.exitOnMouse.SetCheck(m_Store.GetInt("DisableOnMouseActivate") == 0);
}

void CSettingsDlg::ShowGamma()
{
    const bool gammaWorks = (m_FirstAdapterCaps.Caps2 & D3DCAPS2_FULLSCREENGAMMA) != 0;
    m_Controls.gamma.Enable(gammaWorks);
    m_Controls.gammaLabel.Enable(gammaWorks);
    m_Controls.gamma.SetTrackRange(0, 100);
    m_Controls.gamma.SetTrackPos(m_Store.GetInt("GammaControl"));
    m_Controls.gammaLabel.SetText(FormatGammaLabel(m_Store.GetInt("GammaControl")));
}

void CSettingsDlg::ShowWidescreen()
{
    m_Controls.widescreen.SetCheck(m_Store.GetInt("WidescreenMode") != 0);
    D3DDISPLAYMODE desktop = {};
    ReadAdapterDesktopMode(static_cast<UINT>(m_Store.GetInt("CurMonitor")), desktop);
    m_Controls.widescreen.Enable(
        IsWidescreenEmulationAvailable(m_Store.GetInt("MonitorAspectRatio"), desktop.Width, desktop.Height));
}

void CSettingsDlg::ShowSounds()
{
    const bool enabled = m_Store.GetInt("DisableSound") == 0;
    m_Controls.enableSounds.SetCheck(enabled);
    m_Controls.soundsVolume.SetTrackRange(0, 100);
    m_Controls.soundsVolume.SetTrackPos(m_Store.GetInt("SoundsVolumePercentage"));
    m_Controls.soundsLabel.SetText(FormatSoundsVolumeLabel(m_Store.GetInt("SoundsVolumePercentage")));
    m_Controls.soundsVolume.Enable(enabled);
    m_Controls.soundsLabel.Enable(enabled);
}

void CSettingsDlg::ShowAutorun()
{
    m_Controls.runAtStartup.SetCheck(IsAutorunOn(ReadAutorunValue(), MakeAutorunCommand(ReadInstallFolder())));
}

void CSettingsDlg::ShowMusic()
{
    const int disableMusic = m_Store.GetInt("DisableMusic");
    const int usePlaylist = m_Store.GetInt("UsePlaylist");
    m_Controls.enableMusic.SetCheck(disableMusic == 0);
    m_Controls.playMyMusic.SetCheck(usePlaylist != 0);
    m_Controls.musicVolume.SetTrackRange(0, 100);
    m_Controls.musicVolume.SetTrackPos(m_Store.GetInt("MusicVolumePercentage"));
    m_Controls.musicLabel.SetText(FormatMusicVolumeLabel(m_Store.GetInt("MusicVolumePercentage")));
    m_Controls.musicVolume.Enable(disableMusic == 0);
    m_Controls.musicLabel.Enable(disableMusic == 0);
    m_Controls.playMyMusic.Enable(disableMusic == 0);
    m_Controls.editPlaylist.Enable(IsEditPlaylistEnabled(disableMusic, usePlaylist));
}

void CSettingsDlg::ShowQuality()
{
    m_Controls.quality.SetTrackRange(0, 4);
    m_Controls.quality.SetTrackPos(m_Store.GetInt("GraphicsQuality"));
    m_Controls.qualityLabel.SetText(FormatQualityLabel(m_Store.GetInt("GraphicsQuality")));
}

void CSettingsDlg::ShowTitleAndIcon()
{
    SetText(FormatDialogTitle());
    Show(SW_SHOWNORMAL);
    // Loaded unshared at the system's icon size, so that it can be destroyed with the window.
    m_hIcon = static_cast<HICON>(LoadImageA(GlobalModule.GetResourceInstance(), MAKEINTRESOURCEA(IDI_SETTINGS),
                                            IMAGE_ICON, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
    if (m_hIcon == nullptr)
        LogPrint(GlobalLog, "ERROR: the program's icon could not be loaded: %lu\n", GetLastError());
    Send(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
}
