/*
 * Runs the settings dialog. It loads the settings into m_Store, shows each one in its control, and
 * on OK saves them and tells the renderer. ProcessWindowMessage sends each message through one
 * static map to the handlers, and OnInitDialog sets everything up in a fixed order. The handlers
 * share m_Store, m_Controls, m_Adapters and the first adapter's caps: the controls read and write
 * m_Store, and the lists come from m_Adapters. Closing through OK, Cancel or WM_CLOSE ends the
 * dialog, and WM_DESTROY frees the icon and ends the message loop.
 */
#include "SettingsDlg.h"

#include "Autorun.h"
#include "DialogRules.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/Translator.h"
#include "InterfaceLanguage.h"
#include "Module.h"
#include "RegistryWriteError.h"
#include "RendererLocation.h"
#include "RendererNotification.h"
#include "SettingsResources.h"
#include "SettingsTexts.h"

// The rows are indexed by TrackbarIndex, so the order here must match that enum. The last field is
// the top of the range, so the volumes and gamma run from 0 to 100 and quality from 0 to 4.
// OnHScroll finds its row by the trackbar's window handle.
const CSettingsDlg::Trackbar CSettingsDlg::kTrackbars[4] = {
    {&Controls::soundsVolume, "SoundsVolumePercentage", &Controls::soundsLabel, FormatSoundsVolumeLabel, 100},
    {&Controls::musicVolume, "MusicVolumePercentage", &Controls::musicLabel, FormatMusicVolumeLabel, 100},
    {&Controls::gamma, "GammaControl", &Controls::gammaLabel, FormatGammaLabel, 100},
    {&Controls::quality, "GraphicsQuality", &Controls::qualityLabel, FormatQualityLabel, 4},
};

namespace
{
// The enumerators are positions in kTrackbars; adding a trackbar means adding both a row there and
// a name here, in the same place.
enum TrackbarIndex
{
    SoundsTrackbar,
    MusicTrackbar,
    GammaTrackbar,
    QualityTrackbar,
};
}  // namespace

CSettingsDlg::CSettingsDlg(DisplayHardware hardware) : m_Hardware(std::move(hardware)) {}

bool CSettingsDlg::ProcessWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                        DWORD mapId)
{
    // One table is shared by every dialog. Entries are keyed by message, or for WM_COMMAND by
    // control ID and notification code. The aspect ratio list has two entries: CBN_SELCHANGE only
    // previews widescreen availability, while CBN_SELENDOK stores the choice. WM_CLOSE goes to
    // OnCancel, so closing the window saves nothing.
    static const MessageMapEntry<CSettingsDlg> kMessageMap[] = {
        MessageEntry(WM_INITDIALOG, &CSettingsDlg::OnInitDialog),
        CommandEntry(IDCANCEL, BN_CLICKED, &CSettingsDlg::OnCancel),
        CommandEntry(IDOK, BN_CLICKED, &CSettingsDlg::OnOK),
        CommandEntry(IDC_USE_DESKTOP, BN_CLICKED, &CSettingsDlg::OnUseDesktopSettings),
        CommandEntry(IDC_ENABLE_SOUNDS, BN_CLICKED, &CSettingsDlg::OnEnableSounds),
        CommandEntry(IDC_ENABLE_MUSIC, BN_CLICKED, &CSettingsDlg::OnEnableMusic),
        CommandEntry(IDC_EXIT_ON_MOUSE, BN_CLICKED, &CSettingsDlg::OnExitOnMouseMove),
        CommandEntry(IDC_VISIT, BN_CLICKED, &CSettingsDlg::OnVisitWebsite),
        CommandEntry(IDC_BLANK_SCREENS, BN_CLICKED, &CSettingsDlg::OnBlankScreens),
        CommandEntry(IDC_WIDESCREEN, BN_CLICKED, &CSettingsDlg::OnWidescreenEmulation),
        CommandEntry(IDC_PLAY_MY_MUSIC, BN_CLICKED, &CSettingsDlg::OnPlayMyMusic),
        CommandEntry(IDC_EDIT_PLAYLIST, BN_CLICKED, &CSettingsDlg::OnEditPlaylist),
        CommandEntry(IDC_RUN_AT_STARTUP, BN_CLICKED, &CSettingsDlg::OnRunAtStartup),
        CommandEntry(IDC_VIDEO_MODE, CBN_SELENDOK, &CSettingsDlg::OnVideoModeSelected),
        CommandEntry(IDC_MONITOR, CBN_SELENDOK, &CSettingsDlg::OnMonitorSelected),
        CommandEntry(IDC_ASPECT_RATIO, CBN_SELENDOK, &CSettingsDlg::OnAspectRatioSelected),
        CommandEntry(IDC_ASPECT_RATIO, CBN_SELCHANGE, &CSettingsDlg::OnAspectRatioChanged),
        MessageEntry(WM_HSCROLL, &CSettingsDlg::OnHScroll),
        MessageEntry(WM_CLOSE, &CSettingsDlg::OnCancel),
        MessageEntry(WM_DESTROY, &CSettingsDlg::OnDestroy),
    };
    // Only map 0 is served here; for any other map the message is left unhandled.
    if (mapId != 0)
        return false;
    return DispatchMessageMap(*this, kMessageMap, WindowMessage{message, wParam, lParam}, result);
}

LRESULT CSettingsDlg::OnInitDialog(const WindowMessage&)
{
    // The language is chosen before the window's texts are translated, or they would come out in
    // the wrong language.
    UseInterfaceLanguage();
    GlobalTranslator.TranslateWindow(m_hWnd);
    // Every Show, Fill and Enable call below uses m_Controls, so the control handles must be
    // fetched first.
    FetchControls();
    // The Show calls read m_Store, so the settings are loaded before any control is set.
    LoadSettings();
    // This must come before ShowGamma, which reads the caps it fills, and before the monitor and
    // mode lists and ShowWidescreen, which need the adapters. It also resets an out-of-range
    // "CurMonitor" to 0 before those calls read it.
    EnumerateAdapters();
    ShowExitOnMouse();
    ShowGamma();
    ShowWidescreen();
    FillAspectRatioList(m_Controls.aspectRatio);
    ShowSounds();
    ShowAutorun();
    ShowMusic();
    ShowQuality();
    FillMonitorList();
    FillModeList();
    // This comes last, so the window appears only once its controls hold the settings.
    ShowTitleAndIcon();
    // The system gives the focus to the first tab stop.
    return TRUE;
}

LRESULT CSettingsDlg::OnOK(const WindowMessage&)
{
    // A failed save keeps the dialog open with the user's changes, so nothing unsaved is announced.
    if (!SaveSettings())
        return 0;
    // This runs only after a successful save, so the renderer rereads values that are already
    // written.
    NotifyRendererSettingsChanged();
    // OK and Cancel both end with 0, so the caller cannot tell them apart by the result.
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
    // This frees the icon loaded in ShowTitleAndIcon; setting the field to null afterwards keeps a
    // later pass from destroying it twice.
    if (m_hIcon != nullptr)
        DestroyIcon(m_hIcon);
    m_hIcon = nullptr;
    // Posts WM_QUIT, so the thread's message loop ends when the dialog window goes.
    PostQuitMessage(0);
    return 0;
}

void CSettingsDlg::LoadSettings()
{
    // When Direct3D is missing, this only logs and goes on, so the settings still load with
    // whatever hardware facts the structs hold.
    if (!ReadFirstAdapter(m_Hardware.createDirect3D, m_FirstAdapterCaps, m_FirstAdapterIdentifier))
        LogPrint(GlobalLog, "Direct3D is not available: the graphics hardware is not known\n");
    // The store is loaded with facts about the first adapter and the video memory that the
    // injected query reports.
    m_Store.Load(MakeHardwareFacts(m_FirstAdapterCaps, m_FirstAdapterIdentifier,
                                   m_Hardware.queryVideoMemory(m_Hardware.createDirect3D)));
}

bool CSettingsDlg::SaveSettings()
{
    if (m_Store.Save())
        return true;
    // The error is shown with the dialog as owner, and false tells OnOK to keep the dialog open.
    ShowRegistryWriteError(m_hWnd);
    return false;
}

void CSettingsDlg::FetchControls()
{
    struct ControlRecord
    {
        int id;
        CWindow Controls::*member;
    };
    // Each row pairs a control ID with the Controls member that receives its handle. A member left
    // out of this table keeps a default CWindow.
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
    // The setting is inverted: DisableOnMouseActivate 0 gives a checked box, and 1 gives an
    // unchecked one.
    m_Controls.exitOnMouse.SetCheck(m_Store.GetInt("DisableOnMouseActivate") == 0);
}

void CSettingsDlg::ShowGamma()
{
    // Gamma can be changed only when the adapter reports full-screen gamma. The trackbar still
    // shows the stored value when it is disabled.
    const bool gammaWorks = (m_FirstAdapterCaps.Caps2 & D3DCAPS2_FULLSCREENGAMMA) != 0;
    m_Controls.gamma.Enable(gammaWorks);
    m_Controls.gammaLabel.Enable(gammaWorks);
    ShowTrackbar(kTrackbars[GammaTrackbar]);
}

void CSettingsDlg::ShowWidescreen()
{
    m_Controls.widescreen.SetCheck(m_Store.GetInt("WidescreenMode") != 0);
    // Availability is judged from the stored aspect code and the current monitor's desktop size.
    EnableWidescreen(m_Store.GetInt("MonitorAspectRatio"));
}

void CSettingsDlg::ShowSounds()
{
    m_Controls.enableSounds.SetCheck(m_Store.GetInt("DisableSound") == 0);
    ShowTrackbar(kTrackbars[SoundsTrackbar]);
    // This runs after the check box is set because it reads the store, not the box.
    EnableSoundControls();
}

void CSettingsDlg::ShowAutorun()
{
    // Autorun lives outside m_Store. The box is checked when the stored autorun value matches the
    // command built from the install folder.
    m_Controls.runAtStartup.SetCheck(IsAutorunOn(ReadAutorunValue(), MakeAutorunCommand(ReadInstallFolder())));
}

void CSettingsDlg::ShowMusic()
{
    m_Controls.enableMusic.SetCheck(m_Store.GetInt("DisableMusic") == 0);
    m_Controls.playMyMusic.SetCheck(m_Store.GetInt("UsePlaylist") != 0);
    ShowTrackbar(kTrackbars[MusicTrackbar]);
    EnableMusicControls();
}

void CSettingsDlg::ShowQuality()
{
    ShowTrackbar(kTrackbars[QualityTrackbar]);
}

void CSettingsDlg::ShowTrackbar(const Trackbar& trackbar)
{
    const CWindow& control = m_Controls.*trackbar.trackbar;
    // The range is set before the position, since a trackbar clamps its position to the current
    // range; for quality a stored 3 then sits inside 0 to 4.
    control.SetTrackRange(0, trackbar.maximum);
    control.SetTrackPos(m_Store.GetInt(trackbar.setting));
    ShowTrackbarLabel(trackbar);
}

// The label is built from the store, not from the control, so after OnHScroll stores a position
// the label shows that stored value.
void CSettingsDlg::ShowTrackbarLabel(const Trackbar& trackbar)
{
    (m_Controls.*trackbar.label).SetText(trackbar.formatLabel(m_Store.GetInt(trackbar.setting)));
}

void CSettingsDlg::EnableSoundControls()
{
    // This reads the store, so callers must store the check box state before calling it.
    const bool enabled = m_Store.GetInt("DisableSound") == 0;
    m_Controls.soundsVolume.Enable(enabled);
    m_Controls.soundsLabel.Enable(enabled);
}

void CSettingsDlg::EnableMusicControls()
{
    const int disableMusic = m_Store.GetInt("DisableMusic");
    m_Controls.musicVolume.Enable(disableMusic == 0);
    m_Controls.musicLabel.Enable(disableMusic == 0);
    m_Controls.playMyMusic.Enable(disableMusic == 0);
    // The playlist button depends on both settings, so either handler (OnEnableMusic or
    // OnPlayMyMusic) must call this again.
    m_Controls.editPlaylist.Enable(IsEditPlaylistEnabled(disableMusic, m_Store.GetInt("UsePlaylist")));
}

// The aspect code comes in as an argument, so an unsaved selection in the list can be previewed.
// When no monitor is listed, the desktop mode is all zeros.
void CSettingsDlg::EnableWidescreen(int aspectCode)
{
    const D3DDISPLAYMODE desktop = GetCurrentDesktopMode();
    m_Controls.widescreen.Enable(IsWidescreenEmulationAvailable(aspectCode, desktop.Width, desktop.Height));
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
    // WM_SETICON with ICON_BIG gives the window the large icon.
    Send(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
}
