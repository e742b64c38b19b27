// The settings dialog on fake adapters, driven with the messages its controls send: the monitor and
// video mode lists for one monitor, two on one adapter and two on two adapters; every control
// changing its setting at once, its label and the controls that depend on it; OK storing the result.
#include "SettingsDlg.h"

#include "ControlState.h"
#include "FakeDisplays.h"
#include "SettingsResources.h"
#include "TestRegistry.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <memory>

namespace
{
// Every fake mode is added in this 32-bit format.
constexpr D3DFORMAT k32 = D3DFMT_X8R8G8B8;

class SettingsDlgTest : public ::testing::Test
{
protected:
    // Closing here means a test that stops early leaves no window or dialog object for the next
    // test.
    void TearDown() override { Close(); }

    // A monitor of that desktop size that offers these sizes in 32 bits.
    CFakeAdapter& AddMonitor(const char* name, UINT width, UINT height, std::initializer_list<SIZE> modes)
    {
        // Each call adds a separate adapter. The adapter is returned so a test can change its
        // caps, as the group of two in TwoMonitorsOnOneAdapter does.
        CFakeAdapter& adapter = m_Displays.AddAdapter("Board", name, width, height);
        for (const SIZE& mode : modes)
            adapter.AddMode(static_cast<UINT>(mode.cx), static_cast<UINT>(mode.cy), k32);
        return adapter;
    }
    static void Store(const char* name, const std::string& text)
    {
        // Writes to the product key under HKEY_LOCAL_MACHINE in the stored "2: <n>" form. The
        // tests store values before Open.
        WriteRegistryText(HKEY_LOCAL_MACHINE, kProductKey, name, text);
    }
    static std::string Stored(const char* name) { return ReadRegistryText(HKEY_LOCAL_MACHINE, kProductKey, name); }

    void Open()
    {
        m_pDialog = std::make_unique<CSettingsDlg>(m_Displays.GetHardware());
        // A failed ASSERT returns only from this helper; the test goes on with a fatal failure
        // recorded.
        m_hDialog = m_pDialog->Create(IDD_SETTINGS);
        ASSERT_NE(nullptr, m_hDialog);
    }
    // OK stores the settings; the dialog then goes.
    void Ok()
    {
        // The command goes straight to the dialog with the button's handle, as a real click would
        // send it.
        Send(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), Control(IDOK));
        Close();
    }
    void Close()
    {
        // The IsWindow check is there because the dialog may already have destroyed itself after
        // OK or Cancel.
        if (m_hDialog != nullptr && IsWindow(m_hDialog))
            DestroyWindow(m_hDialog);
        m_hDialog = nullptr;
        // The object is freed only after its window is gone.
        m_pDialog.reset();
        // The dialog ends the program's message loop when it goes; this test's thread goes on.
        MSG quit;
        // Removes every WM_QUIT already posted, so none is left over for later messages on this
        // thread.
        while (PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
        {
        }
    }

    LRESULT Send(UINT message, WPARAM wParam, HWND control) const
    {
        // WM_COMMAND and WM_HSCROLL carry the sending control's handle in lParam, so it is passed
        // that way.
        return SendMessageA(m_hDialog, message, wParam, reinterpret_cast<LPARAM>(control));
    }
    HWND Control(int id) const { return GetDlgItem(m_hDialog, id); }
    // BM_CLICK toggles the button and makes it notify the dialog with BN_CLICKED, like a user's
    // click.
    void Click(int id) const { SendMessageA(Control(id), BM_CLICK, 0, 0); }
    // The user picks the entry of the list: the selection changes, then the list closes on it.
    void Choose(int id, int entry) const
    {
        // CB_SETCURSEL does not notify the parent, so both notifications follow by hand in the
        // order the control sends them.
        SendMessageA(Control(id), CB_SETCURSEL, entry, 0);
        Send(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), Control(id));
        Send(WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK), Control(id));
    }
    void Slide(int id, int position) const
    {
        // TBM_SETPOS sends no scroll message, so WM_HSCROLL follows with the position. The
        // trackbar's handle tells the dialog which one moved.
        SendMessageA(Control(id), TBM_SETPOS, TRUE, position);
        Send(WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, position), Control(id));
    }

    // These wrappers pass the dialog's window to the ControlState helpers.
    std::vector<std::string> Entries(int id) const { return ::Entries(Control(id)); }
    int Selected(int id) const { return static_cast<int>(SendMessageA(Control(id), CB_GETCURSEL, 0, 0)); }
    bool IsEnabled(int id) const { return ::IsEnabled(m_hDialog, id); }
    bool IsChecked(int id) const { return ::IsChecked(m_hDialog, id); }
    std::string Text(int id) const { return ::Text(m_hDialog, id); }

    // Declared first, so it is constructed before, and destroyed after, the displays and the
    // dialog.
    CCleanProductRegistry m_Registry;
    CFakeDisplays m_Displays;
    std::unique_ptr<CSettingsDlg> m_pDialog;
    HWND m_hDialog = nullptr;
};
}  // namespace

TEST_F(SettingsDlgTest, OneMonitor)
{
    AddMonitor("Only", 1280, 1024, {{1280, 1024}, {1024, 768}, {800, 600}});
    // Desktop resolution is off and 1024 x 768 is stored, so the second mode is selected.
    Store("UseDesktopRes", "2: 0");
    Store("ModeWidth", "2: 1024");
    Store("ModeHeight", "2: 768");
    Store("ModeFormat", "2: 22");
    Open();
    EXPECT_EQ(std::vector<std::string>{"Only"}, Entries(IDC_MONITOR));
    EXPECT_EQ(0, Selected(IDC_MONITOR));
    // With a single entry, the monitor list and the blank-screens box are disabled, but the box
    // keeps its check.
    EXPECT_FALSE(IsEnabled(IDC_MONITOR));
    EXPECT_FALSE(IsEnabled(IDC_BLANK_SCREENS));
    EXPECT_TRUE(IsChecked(IDC_BLANK_SCREENS));
    EXPECT_EQ((std::vector<std::string>{"1280 x 1024", "1024 x 768", "800 x 600"}), Entries(IDC_VIDEO_MODE));
    EXPECT_EQ(1, Selected(IDC_VIDEO_MODE));
    EXPECT_TRUE(IsEnabled(IDC_VIDEO_MODE));
    EXPECT_FALSE(IsChecked(IDC_USE_DESKTOP));
}

TEST_F(SettingsDlgTest, TwoMonitorsOnOneAdapter)
{
    // The first adapter's group of two is what brings the master entries.
    AddMonitor("Left", 1280, 1024, {{1280, 1024}, {1024, 768}}).Caps.NumberOfAdaptersInGroup = 2;
    AddMonitor("Right", 1920, 1080, {{1920, 1080}, {1280, 720}});
    // Monitor 1 with multi-monitor mode on selects entry 3, "Right master".
    Store("CurMonitor", "2: 1");
    Store("EnableMultiMonitorMode", "2: 1");
    Store("UseDesktopRes", "2: 0");
    // Monitor 0's keys have no suffix; monitor 1's end in 1.
    Store("UseDesktopRes1", "2: 1");
    Open();
    EXPECT_EQ((std::vector<std::string>{"Left", "Right", "Multi-monitor: Left master", "Multi-monitor: Right master"}),
              Entries(IDC_MONITOR));
    EXPECT_EQ(3, Selected(IDC_MONITOR));
    EXPECT_TRUE(IsEnabled(IDC_MONITOR));
    EXPECT_FALSE(IsEnabled(IDC_BLANK_SCREENS));
    EXPECT_EQ((std::vector<std::string>{"1920 x 1080", "1280 x 720"}), Entries(IDC_VIDEO_MODE));
    EXPECT_TRUE(IsChecked(IDC_USE_DESKTOP)) << "monitor 1's own setting";
    // The desktop's mode is shown, entry 0 at 1920 x 1080, and the list is locked.
    EXPECT_FALSE(IsEnabled(IDC_VIDEO_MODE));
    EXPECT_EQ(0, Selected(IDC_VIDEO_MODE)) << "the desktop's mode";

    Choose(IDC_MONITOR, 0);
    // Choosing single "Left" turns multi-monitor mode off and loads that monitor's modes and
    // desktop setting.
    EXPECT_TRUE(IsEnabled(IDC_BLANK_SCREENS)) << "one monitor drawn on, the others may be blanked";
    EXPECT_EQ((std::vector<std::string>{"1280 x 1024", "1024 x 768"}), Entries(IDC_VIDEO_MODE));
    EXPECT_FALSE(IsChecked(IDC_USE_DESKTOP));
    // Clears the blank-screens check, so ShowBlackScreens is stored as 0.
    Click(IDC_BLANK_SCREENS);
    // Entry 3 turns multi-monitor mode back on with monitor 1 as master, which is what is stored.
    Choose(IDC_MONITOR, 3);
    EXPECT_FALSE(IsEnabled(IDC_BLANK_SCREENS));
    Ok();
    EXPECT_EQ("2: 1", Stored("CurMonitor"));
    EXPECT_EQ("2: 1", Stored("EnableMultiMonitorMode"));
    EXPECT_EQ("2: 0", Stored("ShowBlackScreens"));
}

TEST_F(SettingsDlgTest, TwoMonitorsOnTwoAdapters)
{
    // Separate adapters leave the group at one, so there are no master entries.
    AddMonitor("Left", 1280, 1024, {{1280, 1024}});
    AddMonitor("Right", 1920, 1080, {{1920, 1080}});
    Store("EnableMultiMonitorMode", "2: 0");
    Open();
    EXPECT_EQ((std::vector<std::string>{"Left", "Right"}), Entries(IDC_MONITOR));
    EXPECT_EQ(0, Selected(IDC_MONITOR));
    EXPECT_TRUE(IsEnabled(IDC_BLANK_SCREENS));
    Choose(IDC_MONITOR, 1);
    // The video mode list follows the chosen monitor.
    EXPECT_EQ(std::vector<std::string>{"1920 x 1080"}, Entries(IDC_VIDEO_MODE));
    Ok();
    EXPECT_EQ("2: 1", Stored("CurMonitor"));
    EXPECT_EQ("2: 0", Stored("EnableMultiMonitorMode"));
}

TEST_F(SettingsDlgTest, StoredMonitorThatIsNotThereGoesBackToTheFirst)
{
    AddMonitor("Left", 1280, 1024, {{1280, 1024}});
    AddMonitor("Right", 1920, 1080, {{1920, 1080}});
    // None of these values names a listed monitor. Each round must select monitor 0 and store 0 on
    // OK.
    for (const char* stored : {"2: 3", "2: 2", "2: -1"})
    {
        SCOPED_TRACE(stored);
        Store("CurMonitor", stored);
        Open();
        EXPECT_EQ(0, Selected(IDC_MONITOR));
        EXPECT_EQ(std::vector<std::string>{"1280 x 1024"}, Entries(IDC_VIDEO_MODE));
        // Ok closes the dialog, so the next round's Open makes a new one.
        Ok();
        EXPECT_EQ("2: 0", Stored("CurMonitor"));
    }
}

TEST_F(SettingsDlgTest, VideoModeAndDesktopSettingsOfEachMonitor)
{
    AddMonitor("First", 1280, 1024, {{1280, 1024}, {1024, 768}, {800, 600}});
    AddMonitor("Second", 1280, 1024, {{1280, 1024}, {1024, 768}});
    AddMonitor("Third", 1600, 1200, {{1920, 1200}, {1600, 1200}, {1024, 768}});
    Store("UseDesktopRes", "2: 0");
    Store("EnableMultiMonitorMode", "2: 0");
    Open();

    // First picks 800 x 600 and Second picks 1024 x 768. Third starts unchecked, and one click
    // gives its desktop 1600 x 1200.
    Choose(IDC_VIDEO_MODE, 2);
    Choose(IDC_MONITOR, 1);
    Choose(IDC_VIDEO_MODE, 1);
    Choose(IDC_MONITOR, 2);
    Click(IDC_USE_DESKTOP);
    EXPECT_FALSE(IsEnabled(IDC_VIDEO_MODE));
    EXPECT_EQ(1, Selected(IDC_VIDEO_MODE)) << "the desktop's 1600 x 1200";
    Click(IDC_USE_DESKTOP);
    EXPECT_TRUE(IsEnabled(IDC_VIDEO_MODE));
    // Third picks 1024 x 768. Two clicks then check and clear the box, and the pick survives.
    Choose(IDC_VIDEO_MODE, 2);
    Click(IDC_USE_DESKTOP);
    Click(IDC_USE_DESKTOP);
    EXPECT_EQ(2, Selected(IDC_VIDEO_MODE)) << "the mode chosen before";
    // Third ends with the desktop's size, then First's box goes from its stored 0 to checked.
    Click(IDC_USE_DESKTOP);
    Choose(IDC_MONITOR, 0);
    Click(IDC_USE_DESKTOP);
    Ok();

    const struct
    {
        const char* name;
        const char* text;
    } expected[] = {
        {"ModeWidth", "2: 800"},     {"ModeHeight", "2: 600"},     {"ModeFormat", "2: 22"},
        {"ModeWidth1", "2: 1024"},   {"ModeHeight1", "2: 768"},    {"ModeFormat1", "2: 22"},
        {"ModeWidth2", "2: 1024"},   {"ModeHeight2", "2: 768"},    {"ModeFormat2", "2: 22"},
        {"UseDesktopRes", "2: 1"},   {"UseDesktopRes2", "2: 1"},   {"UseDesktopRes1", "<missing>"},
        {"ModeWidth0", "<missing>"}, {"UseDesktopRes0", "<missing>"}, {"CurMonitor", "2: 0"},
    };
    for (const auto& e : expected)
        EXPECT_EQ(e.text, Stored(e.name)) << e.name;
}

TEST_F(SettingsDlgTest, CheckBoxesChangeTheirSettingsAndWhatDependsOnThem)
{
    AddMonitor("Only", 1280, 1024, {{1280, 1024}});
    Open();
    // The defaults this test starts from: sounds on, own music off.
    ASSERT_TRUE(IsChecked(IDC_ENABLE_SOUNDS));
    ASSERT_FALSE(IsChecked(IDC_PLAY_MY_MUSIC));

    Click(IDC_ENABLE_SOUNDS);
    EXPECT_FALSE(IsEnabled(IDC_SOUNDS_VOLUME));
    EXPECT_FALSE(IsEnabled(IDC_SOUNDS_LABEL));
    Click(IDC_ENABLE_SOUNDS);
    EXPECT_TRUE(IsEnabled(IDC_SOUNDS_VOLUME));
    EXPECT_TRUE(IsEnabled(IDC_SOUNDS_LABEL));

    Click(IDC_ENABLE_MUSIC);
    // Turning music off disables all four controls that depend on it.
    for (const int id : {IDC_MUSIC_VOLUME, IDC_MUSIC_LABEL, IDC_PLAY_MY_MUSIC, IDC_EDIT_PLAYLIST})
        EXPECT_FALSE(IsEnabled(id)) << id;
    Click(IDC_ENABLE_MUSIC);
    for (const int id : {IDC_MUSIC_VOLUME, IDC_MUSIC_LABEL, IDC_PLAY_MY_MUSIC})
        EXPECT_TRUE(IsEnabled(id)) << id;
    // Editing the playlist needs both music on and "play my music" checked.
    EXPECT_FALSE(IsEnabled(IDC_EDIT_PLAYLIST)) << "no playlist to edit yet";
    Click(IDC_PLAY_MY_MUSIC);
    EXPECT_TRUE(IsEnabled(IDC_EDIT_PLAYLIST));
    Click(IDC_ENABLE_MUSIC);
    // Music off disables editing again but keeps the "play my music" check, so UsePlaylist is
    // stored as 1.
    EXPECT_FALSE(IsEnabled(IDC_EDIT_PLAYLIST));
    EXPECT_TRUE(IsChecked(IDC_PLAY_MY_MUSIC));

    // One click each stores exit-on-mouse as 0 and widescreen as 1.
    Click(IDC_EXIT_ON_MOUSE);
    Click(IDC_WIDESCREEN);
    Ok();
    const struct
    {
        const char* name;
        const char* text;
    } expected[] = {
        {"DisableSound", "2: 0"}, {"DisableMusic", "2: 1"},   {"UsePlaylist", "2: 1"},
        {"DisableOnMouseActivate", "2: 0"}, {"WidescreenMode", "2: 1"},
    };
    for (const auto& e : expected)
        EXPECT_EQ(e.text, Stored(e.name)) << e.name;
}

TEST_F(SettingsDlgTest, TrackbarsChangeTheirSettingsAndLabels)
{
    AddMonitor("Only", 1280, 1024, {{1280, 1024}});
    Open();
    const struct
    {
        int trackbar;
        int position;
        int label;
        const char* text;
    } cases[] = {
        {IDC_GAMMA, 75, IDC_GAMMA_LABEL, "Gamma control: 1.25"},
        {IDC_GAMMA, 0, IDC_GAMMA_LABEL, "Gamma control: 0.50"},
        {IDC_QUALITY, 1, IDC_QUALITY_LABEL, "Graphics quality: Low"},
        {IDC_QUALITY, 2, IDC_QUALITY_LABEL, "Graphics quality: Middle"},
        {IDC_SOUNDS_VOLUME, 35, IDC_SOUNDS_LABEL, "Sounds volume: 35%"},
        {IDC_MUSIC_VOLUME, 100, IDC_MUSIC_LABEL, "Music volume: 100%"},
        {IDC_GAMMA, 75, IDC_GAMMA_LABEL, "Gamma control: 1.25"},
    };
    for (const auto& c : cases)
    {
        Slide(c.trackbar, c.position);
        EXPECT_EQ(c.text, Text(c.label));
    }
    // A scroll message of another window changes nothing.
    Send(WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, 3), nullptr);
    Ok();
    EXPECT_EQ("2: 75", Stored("GammaControl"));
    // The last quality slide was to 2, which is what OK stores.
    EXPECT_EQ("2: 2", Stored("GraphicsQuality"));
    EXPECT_EQ("2: 35", Stored("SoundsVolumePercentage"));
    EXPECT_EQ("2: 100", Stored("MusicVolumePercentage"));
}

TEST_F(SettingsDlgTest, AspectRatioEnablesWidescreenEmulation)
{
    AddMonitor("Square", 1280, 1024, {{1280, 1024}});
    Open();
    // Entry 4, Autodetect, is selected, and a 1280 x 1024 desktop counts as 5:4.
    EXPECT_EQ(4, Selected(IDC_ASPECT_RATIO));
    EXPECT_TRUE(IsEnabled(IDC_WIDESCREEN)) << "a 5:4 desktop, autodetected";
    const struct
    {
        int entry;
        bool widescreen;
    } cases[] = {{2, false}, {0, true}, {3, false}, {1, true}, {4, true}, {2, false}};
    for (const auto& c : cases)
    {
        // Only the selection change is sent, so the control updates but the setting does not.
        SendMessageA(Control(IDC_ASPECT_RATIO), CB_SETCURSEL, c.entry, 0);
        Send(WM_COMMAND, MAKEWPARAM(IDC_ASPECT_RATIO, CBN_SELCHANGE), Control(IDC_ASPECT_RATIO));
        EXPECT_EQ(c.widescreen, IsEnabled(IDC_WIDESCREEN)) << c.entry;
    }
    Ok();
    EXPECT_EQ("2: 4", Stored("MonitorAspectRatio")) << "stored only when the list closes on a choice";

    Open();
    // Choose also sends CBN_SELENDOK, so 16:9, code 2, is stored.
    Choose(IDC_ASPECT_RATIO, 2);
    EXPECT_FALSE(IsEnabled(IDC_WIDESCREEN));
    Ok();
    EXPECT_EQ("2: 2", Stored("MonitorAspectRatio"));
}

TEST_F(SettingsDlgTest, WidescreenOfAnAutodetectedWideDesktop)
{
    // A 1680 x 1050 desktop is autodetected as wide, so emulation stays off.
    AddMonitor("Wide", 1680, 1050, {{1680, 1050}});
    Open();
    EXPECT_FALSE(IsEnabled(IDC_WIDESCREEN));
}

TEST_F(SettingsDlgTest, RunAtWindowsStartupWritesTheRunValue)
{
    AddMonitor("Only", 1280, 1024, {{1280, 1024}});
    Store("AppPath", "C:\\Pond");
    Open();
    ASSERT_FALSE(IsChecked(IDC_RUN_AT_STARTUP));
    // Checking writes the Run value at once, before OK: the quoted program path under AppPath
    // followed by "/w".
    Click(IDC_RUN_AT_STARTUP);
    EXPECT_EQ("\"C:\\Pond\\Pondwick 3D Screensaver.exe\" /w",
              ReadRegistryText(HKEY_CURRENT_USER, kRunKey, "BrightmoorAnimatedWallpaper"));
    Click(IDC_RUN_AT_STARTUP);
    EXPECT_EQ("", ReadRegistryText(HKEY_CURRENT_USER, kRunKey, "BrightmoorAnimatedWallpaper"))
        << "switched off, the value stays empty";
    Click(IDC_RUN_AT_STARTUP);
    // The box is checked again, then Cancel goes straight to the dialog and leaves the written
    // value in place.
    Send(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), Control(IDCANCEL));
    EXPECT_EQ("\"C:\\Pond\\Pondwick 3D Screensaver.exe\" /w",
              ReadRegistryText(HKEY_CURRENT_USER, kRunKey, "BrightmoorAnimatedWallpaper"))
        << "Cancel keeps it";
    Close();

    // Without a known installation there is no command to start: checking writes an empty value.
    WriteRegistryText(HKEY_LOCAL_MACHINE, kProductKey, "AppPath", "");
    Open();
    Click(IDC_RUN_AT_STARTUP);
    EXPECT_EQ("", ReadRegistryText(HKEY_CURRENT_USER, kRunKey, "BrightmoorAnimatedWallpaper"));
}

TEST_F(SettingsDlgTest, NoUsableAdapterLeavesTheListsEmpty)
{
    // No AddMode call, so this adapter offers no modes and is left out of both lists.
    m_Displays.AddAdapter("No modes", "Screen", 1024, 768);
    Store("CurMonitor", "2: 1");
    Open();
    EXPECT_TRUE(Entries(IDC_MONITOR).empty());
    EXPECT_TRUE(Entries(IDC_VIDEO_MODE).empty());
    EXPECT_FALSE(IsEnabled(IDC_MONITOR));
    // Picking and clicking on empty lists must not disturb the stored monitor.
    Choose(IDC_VIDEO_MODE, 0);
    Click(IDC_USE_DESKTOP);
    Ok();
    EXPECT_EQ("2: 1", Stored("CurMonitor")) << "kept for when the monitor is back";
}
