// The real settings program's dialog: it shows the stored settings or the defaults, translated into
// the chosen language; OK writes every setting in its typed form and tells the renderer (a test
// window of its class) to read them again; Cancel writes nothing; garbage in the key is logged and
// the defaults shown instead. Its controls, driven with their messages, change the settings; the
// values it writes at once (autorun, playlist) report a registry that refuses them.
#include "ControlState.h"
#include "ProgramSupport.h"
#include "SettingsResources.h"
#include "TestFolder.h"

#include <commctrl.h>
#include <gtest/gtest.h>


namespace
{
// The English title that Open waits for by default; the German test passes its own title.
const char kDialogTitle[] = "Pondwick 3D Screensaver 2.1 Configuration";

// Counts reload messages reaching CRendererWindow; each new CRendererWindow sets it to 0.
UINT g_uReloadMessages = 0;

LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The message name is spelled out here rather than taken from a shared constant, so the test
    // fails if the program registers a different name.
    if (message == RegisterWindowMessageA("BrightmoorReloadRegInfoMessage"))
        ++g_uReloadMessages;
    return DefWindowProcA(window, message, wParam, lParam);
}

// A window of the renderer's class in the test, standing in for a running renderer.
class CRendererWindow
{
public:
    // The window is created in the test's process. The settings program runs as a separate process
    // and finds it among the top-level windows by its class.
    CRendererWindow()
    {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = CountingProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "Direct3D Window";
        RegisterClassA(&windowClass);
        m_hWnd = CreateWindowExA(0, "Direct3D Window", "Pondwick", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
        // Reset after the window exists, so a test counts only the messages caused by its own
        // program run.
        g_uReloadMessages = 0;
    }
    ~CRendererWindow() { DestroyWindow(m_hWnd); }

private:
    HWND m_hWnd;
};

std::string Stored(const char* name)
{
    // Returns the value as its type number and text, like "2: 50", and returns "<missing>" for an
    // absent value; the tests below compare against these forms.
    return ReadRegistryText(HKEY_LOCAL_MACHINE, kProductKey, name);
}

class SettingsDialogProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The program is copied into the test folder under a .scr name and started from there.
        m_strSaver = FullPath(m_Folder.GetPath()) + "\\Pondwick 3D Screensaver.scr";
        // An ASSERT failure in SetUp skips the test body.
        ASSERT_TRUE(CopyProgram(GetSettingsProgramPath(), m_strSaver));
    }

    // Starts the program with "/c" and waits for its dialog.
    HWND Open(CProgramRun& run, const char* title = kDialogTitle) const
    {
        // EXPECT is used rather than ASSERT because ASSERT cannot be used in a function that
        // returns a value; the callers check the returned handle with ASSERT_NE.
        EXPECT_TRUE(run.IsStarted());
        const HWND dialog = run.FindWindow(title);
        EXPECT_NE(nullptr, dialog) << title;
        return dialog;
    }
    std::string Saver() const { return m_strSaver; }
    std::string Folder() const { return FullPath(m_Folder.GetPath()); }

    // Declared before the folder, so it is constructed first and destroyed last, spanning the
    // whole test.
    CCleanProductRegistry m_Registry;
    CTestFolder m_Folder{"DialogRuns"};
    std::string m_strSaver;
};

// Indexed by the quality position, which runs from 0 to 4.
const char* const kQualityNames[] = {"Minimal", "Low", "Middle", "High", "Maximal"};

// What the dialog shows of the sound and gamma defaults.
void ExpectDefaultsShown(HWND dialog)
{
    // Gamma is shown as 0.5 plus position / 100: 50 shows 1.00, and the tests below trace 0 to
    // 0.50, 30 to 0.80 and 75 to 1.25.
    EXPECT_EQ("Gamma control: 1.00", Text(dialog, IDC_GAMMA_LABEL));
    EXPECT_EQ("Sounds volume: 80%", Text(dialog, IDC_SOUNDS_LABEL));
    EXPECT_EQ("Music volume: 60%", Text(dialog, IDC_MUSIC_LABEL));
    EXPECT_EQ(50, Position(dialog, IDC_GAMMA));
    EXPECT_EQ(80, Position(dialog, IDC_SOUNDS_VOLUME));
    EXPECT_EQ(60, Position(dialog, IDC_MUSIC_VOLUME));
    EXPECT_TRUE(IsChecked(dialog, IDC_ENABLE_SOUNDS));
    EXPECT_TRUE(IsChecked(dialog, IDC_ENABLE_MUSIC));
}
}  // namespace

TEST_F(SettingsDialogProgramTest, DefaultsShownAndOkWritesEveryKeyAndTellsTheRenderer)
{
    // The renderer window must exist before the program saves, or the notification would go out as
    // a broadcast instead.
    const CRendererWindow renderer;
    CProgramRun run(Saver(), " /c", Folder());
    const HWND dialog = Open(run);
    ASSERT_NE(nullptr, dialog);

    ExpectDefaultsShown(dialog);
    EXPECT_FALSE(IsChecked(dialog, IDC_EXIT_ON_MOUSE));
    EXPECT_FALSE(IsChecked(dialog, IDC_PLAY_MY_MUSIC));
    EXPECT_TRUE(IsEnabled(dialog, IDC_PLAY_MY_MUSIC));
    EXPECT_FALSE(IsEnabled(dialog, IDC_EDIT_PLAYLIST));
    EXPECT_FALSE(IsChecked(dialog, IDC_WIDESCREEN));
    EXPECT_FALSE(IsChecked(dialog, IDC_RUN_AT_STARTUP)) << "no installation known, no autorun value";
    // The default quality is not fixed here; the test checks only its range and its label, and
    // later expects the same value in the registry.
    const int quality = Position(dialog, IDC_QUALITY);
    ASSERT_GE(quality, 0);
    ASSERT_LE(quality, 4);
    EXPECT_EQ(std::string("Graphics quality: ") + kQualityNames[quality], Text(dialog, IDC_QUALITY_LABEL));

    ClickButton(dialog, IDOK);
    EXPECT_EQ(0, run.Wait());
    // The program may exit before the posted message is dispatched in this thread, so the test
    // pumps messages until it arrives, for up to 3000 ms.
    PumpUntil([] { return g_uReloadMessages > 0; }, 3000);
    EXPECT_EQ(1u, g_uReloadMessages);

    // Integers are stored with the prefix "2: ". Other prefixes in these tests are "3: " for the
    // language text and "1: " for a real number.
    const struct
    {
        const char* name;
        std::string text;
    } expected[] = {
        {"EnableMultiMonitorMode", "2: 1"}, {"ShowBlackScreens", "2: 1"},
        {"ShowFPS", "2: 0"},               {"GammaControl", "2: 50"},
        {"DisableOnMouseActivate", "2: 1"}, {"SoundsVolumePercentage", "2: 80"},
        {"MusicVolumePercentage", "2: 60"}, {"DisableSound", "2: 0"},
        {"DisableMusic", "2: 0"},          {"MonitorAspectRatio", "2: 4"},
        {"WidescreenMode", "2: 0"},        {"GraphicsQuality", "2: " + std::to_string(quality)},
    };
    for (const auto& e : expected)
        EXPECT_EQ(e.text, Stored(e.name)) << e.name;
    // The video mode values depend on the machine, so only their integer prefix is checked.
    for (const char* name : {"UseDesktopRes", "ModeWidth", "ModeHeight", "ModeFormat"})
        EXPECT_EQ("2: ", Stored(name).substr(0, 3)) << name;
    const std::string log = ReadSettingsLog();
    EXPECT_NE(std::string::npos, log.find("Settings saved\n"));
    // The log must not report a missing caption icon.
    EXPECT_EQ(std::string::npos, log.find("icon could not be loaded")) << "the pond icon in the caption";
}

TEST_F(SettingsDialogProgramTest, CancelAndCloseWriteNothing)
{
    const CRendererWindow renderer;
    // Each pass runs its own program, the first ending with Cancel and the second with WM_CLOSE,
    // while one renderer window serves both.
    for (const bool close : {false, true})
    {
        CProgramRun run(Saver(), " /c", Folder());
        const HWND dialog = Open(run);
        ASSERT_NE(nullptr, dialog);
        if (close)
            PostMessageA(dialog, WM_CLOSE, 0, 0);
        else
            ClickButton(dialog, IDCANCEL);
        EXPECT_EQ(0, run.Wait());
        // GammaControl is written by OK, so it is still missing only if nothing was saved.
        EXPECT_EQ("<missing>", Stored("GammaControl"));
    }
    // Nothing ends this wait early, so a reload message posted late would still be counted.
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(0u, g_uReloadMessages);
}

TEST_F(SettingsDialogProgramTest, StoredSettingsShownAndKeptWithWhatTheRendererStored)
{
    // The list includes values that the dialog does not show, SoundsInWallpaper and PlayList,
    // which must come back unchanged after OK.
    const struct
    {
        const char* name;
        const char* text;
    } stored[] = {
        {"GammaControl", "2: 0"},    {"SoundsVolumePercentage", "2: 35"}, {"DisableSound", "2: 1"},
        {"DisableMusic", "2: 1"},    {"UsePlaylist", "2: 1"},             {"DisableOnMouseActivate", "2: 0"},
        {"GraphicsQuality", "2: 3"}, {"WidescreenMode", "2: 1"},          {"MonitorAspectRatio", "2: 1"},
        {"SoundsInWallpaper", "2: 1"}, {"PlayList", "C:\\Music\\a.ogg\n"},
    };
    for (const auto& s : stored)
        WriteRegistryText(HKEY_LOCAL_MACHINE, kProductKey, s.name, s.text);

    CProgramRun run(Saver(), " /c", Folder());
    const HWND dialog = Open(run);
    ASSERT_NE(nullptr, dialog);
    // Position 0 shows as 0.5 + 0 / 100 = 0.50.
    EXPECT_EQ("Gamma control: 0.50", Text(dialog, IDC_GAMMA_LABEL));
    EXPECT_EQ("Sounds volume: 35%", Text(dialog, IDC_SOUNDS_LABEL));
    EXPECT_FALSE(IsChecked(dialog, IDC_ENABLE_SOUNDS));
    EXPECT_FALSE(IsEnabled(dialog, IDC_SOUNDS_VOLUME));
    EXPECT_FALSE(IsEnabled(dialog, IDC_SOUNDS_LABEL));
    EXPECT_FALSE(IsChecked(dialog, IDC_ENABLE_MUSIC));
    EXPECT_TRUE(IsChecked(dialog, IDC_PLAY_MY_MUSIC));
    // Play my music stays checked but is disabled, because music itself is disabled.
    EXPECT_FALSE(IsEnabled(dialog, IDC_PLAY_MY_MUSIC));
    EXPECT_FALSE(IsEnabled(dialog, IDC_EDIT_PLAYLIST));
    EXPECT_FALSE(IsEnabled(dialog, IDC_MUSIC_VOLUME));
    EXPECT_TRUE(IsChecked(dialog, IDC_EXIT_ON_MOUSE));
    EXPECT_EQ(3, Position(dialog, IDC_QUALITY));
    EXPECT_EQ("Graphics quality: High", Text(dialog, IDC_QUALITY_LABEL));
    EXPECT_TRUE(IsChecked(dialog, IDC_WIDESCREEN));
    EXPECT_TRUE(IsEnabled(dialog, IDC_WIDESCREEN)) << "4:3 can emulate a wide screen";

    ClickButton(dialog, IDOK);
    EXPECT_EQ(0, run.Wait());
    // OK writes the settings again, and every value reads back exactly as it was stored.
    for (const auto& s : stored)
        EXPECT_EQ(s.text, Stored(s.name)) << s.name;
}

TEST_F(SettingsDialogProgramTest, GermanWhenTheLanguageSaysSo)
{
    // The language is stored as a text, with the prefix "3: ".
    WriteRegistryText(HKEY_LOCAL_MACHINE, kProductKey, "Language", "3: de");
    CProgramRun run(Saver(), " /c", Folder());
    const HWND dialog = Open(run, "Pondwick 3D Screensaver 2.1 Konfiguration");
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(L"Abbrechen", GetWindowTextWide(GetDlgItem(dialog, IDCANCEL)));
    EXPECT_EQ(L"Sounds aktivieren", GetWindowTextWide(GetDlgItem(dialog, IDC_ENABLE_SOUNDS)));
    EXPECT_EQ(L"Beenden bei Mausbewegung", GetWindowTextWide(GetDlgItem(dialog, IDC_EXIT_ON_MOUSE)));
    // The German texts contain an a-umlaut, so they are read as wide text.
    EXPECT_EQ(L"Soundlautst\u00e4rke: 80%", GetWindowTextWide(GetDlgItem(dialog, IDC_SOUNDS_LABEL)));
    EXPECT_EQ(L"Gammakorrektur: 1.00", GetWindowTextWide(GetDlgItem(dialog, IDC_GAMMA_LABEL)));
    EXPECT_EQ(0u, GetWindowTextWide(GetDlgItem(dialog, IDC_QUALITY_LABEL)).find(L"Grafikqualit\u00e4t: "));
    ClickButton(dialog, IDOK);
    EXPECT_EQ(0, run.Wait());
    EXPECT_EQ("3: de", Stored("Language")) << "the language goes back as it was";
}

TEST_F(SettingsDialogProgramTest, GarbageInTheKeyLeavesTheDefaultsAndIsLogged)
{
    // Each value is broken in a different way: unreadable text, a DWORD instead of a text, 5000
    // digits, a non-integer text, a real number, a 5000-character language and a quality out of
    // range.
    WriteRegistryText(HKEY_LOCAL_MACHINE, kProductKey, "GammaControl", "2: abc");
    WriteRegistryDword(HKEY_LOCAL_MACHINE, kProductKey, "SoundsVolumePercentage", 30);
    WriteRegistryText(HKEY_LOCAL_MACHINE, kProductKey, "MusicVolumePercentage", "2: " + std::string(5000, '9'));
    WriteRegistryText(HKEY_LOCAL_MACHINE, kProductKey, "DisableSound", "3: yes");
    WriteRegistryText(HKEY_LOCAL_MACHINE, kProductKey, "DisableMusic", "1: 1.0");
    // No log line is expected for this overlong language; the test checks only that the dialog
    // still opens in English with the defaults.
    WriteRegistryText(HKEY_LOCAL_MACHINE, kProductKey, "Language", std::string(5000, 'x'));
    WriteRegistryText(HKEY_LOCAL_MACHINE, kProductKey, "GraphicsQuality", "2: 99");

    CProgramRun run(Saver(), " /c", Folder());
    const HWND dialog = Open(run);
    ASSERT_NE(nullptr, dialog);
    ExpectDefaultsShown(dialog);
    ClickButton(dialog, IDCANCEL);
    EXPECT_EQ(0, run.Wait());

    const std::string log = ReadSettingsLog();
    // The DisableMusic line shows the value reformatted as "1: 1.000000", so the log quotes what
    // the program parsed rather than the raw text.
    for (const char* line : {
             "Settings value \"GammaControl\" skipped: not a readable setting\n",
             "Settings value \"SoundsVolumePercentage\" skipped: not a text\n",
             "Settings value \"MusicVolumePercentage\" skipped: longer than the buffer\n",
             "Settings value \"DisableSound\" skipped: \"3: yes\" is not an integer\n",
             "Settings value \"DisableMusic\" skipped: \"1: 1.000000\" is not an integer\n",
             "Settings value \"GraphicsQuality\" skipped: \"2: 99\" is not an integer from 0 to 4\n",
         })
        EXPECT_NE(std::string::npos, log.find(line)) << line << log;
}

TEST_F(SettingsDialogProgramTest, RunAtStartupShownOnlyForTheInstalledCommand)
{
    const std::string uninstallEntry = std::string(kUninstallKey) + "\\Pondwick 3D Screensaver_is1";
    // The box is checked only when the Run value equals the quoted renderer path in the known
    // folder followed by /w, compared case-sensitively. A folder with a final backslash gives the
    // doubled backslash that the joining produces.
    const struct
    {
        const char* name;
        const char* appPath;
        const char* installLocation;
        const char* autorun;
        bool checked;
    } cases[] = {
        {"nothing known, nothing stored", nullptr, nullptr, nullptr, false},
        {"nothing known, an empty value", nullptr, nullptr, "", false},
        {"the installed command", "C:\\Pond", nullptr, "\"C:\\Pond\\Pondwick 3D Screensaver.exe\" /w", true},
        {"the installer's folder", nullptr, "C:\\Pond", "\"C:\\Pond\\Pondwick 3D Screensaver.exe\" /w", true},
        {"another letter case", "C:\\Pond", nullptr, "\"c:\\pond\\Pondwick 3D Screensaver.exe\" /w", false},
        {"a folder with a final backslash", "C:\\Pond\\", nullptr, "\"C:\\Pond\\\\Pondwick 3D Screensaver.exe\" /w",
         true},
        {"autorun switched off", "C:\\Pond", nullptr, "", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets its own clean registry, so the values of one case do not reach the next.
        CCleanProductRegistry registry;
        if (c.appPath)
            WriteRegistryText(HKEY_LOCAL_MACHINE, kProductKey, "AppPath", c.appPath);
        if (c.installLocation)
            WriteRegistryText(HKEY_LOCAL_MACHINE, uninstallEntry, "InstallLocation", c.installLocation);
        if (c.autorun)
            WriteRegistryText(HKEY_CURRENT_USER, kRunKey, "BrightmoorAnimatedWallpaper", c.autorun);
        CProgramRun run(Saver(), " /c", Folder());
        const HWND dialog = Open(run);
        ASSERT_NE(nullptr, dialog);
        EXPECT_EQ(c.checked, IsChecked(dialog, IDC_RUN_AT_STARTUP));
        ClickButton(dialog, IDCANCEL);
        EXPECT_EQ(0, run.Wait());
    }
}

TEST_F(SettingsDialogProgramTest, FailedSaveIsReportedAndTheDialogStaysOpen)
{
    WriteRegistryText(HKEY_LOCAL_MACHINE, kProductKey, "GammaControl", "2: 30");
    // The value is written before the key is protected, so it can still be read: 30 shows as 0.80.
    const CWriteProtectedKey protectedKey(HKEY_LOCAL_MACHINE, kProductKey);
    const CRendererWindow renderer;
    CProgramRun run(Saver(), " /c", Folder());
    const HWND dialog = Open(run);
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ("Gamma control: 0.80", Text(dialog, IDC_GAMMA_LABEL)) << "the key is still read";

    ClickButton(dialog, IDOK);
    // The error box belongs to the program's process, and run.FindWindow finds it by its caption.
    const HWND box = run.FindWindow("Error!");
    ASSERT_NE(nullptr, box);
    EXPECT_EQ("Error writing to the system registry. Please NOTE: You need to have sufficient administrative rights "
              "to run this program successfully.",
              GetMessageBoxText(box));
    // The box is owned by the dialog, the owner that ShowRegistryWriteError was given.
    EXPECT_EQ(dialog, GetWindow(box, GW_OWNER));
    ClickButton(box, IDOK);
    PumpUntil([&] { return !IsWindow(box); }, 5000);
    EXPECT_TRUE(IsWindow(dialog)) << "the user's changes are still there to be saved or dropped";
    EXPECT_TRUE(run.IsRunning());
    EXPECT_EQ(0u, g_uReloadMessages) << "nothing unsaved is announced";

    ClickButton(dialog, IDCANCEL);
    EXPECT_EQ(0, run.Wait());
    // The refused save left the earlier value in place.
    EXPECT_EQ("2: 30", Stored("GammaControl"));
    EXPECT_NE(std::string::npos, ReadSettingsLog().find("ERROR: the settings could not be written to the registry\n"));
}

TEST_F(SettingsDialogProgramTest, TheMachinesMonitorAndItsModesAndTheControlsDriven)
{
    WriteRegistryText(HKEY_LOCAL_MACHINE, kProductKey, "UseDesktopRes", "2: 1");
    CProgramRun run(Saver(), " /c", Folder());
    const HWND dialog = Open(run);
    ASSERT_NE(nullptr, dialog);

    // One screen: one monitor, nothing to choose or blank.
    const HWND monitors = GetDlgItem(dialog, IDC_MONITOR);
    // Entries returns the texts in the combo box.
    EXPECT_EQ(1u, Entries(monitors).size());
    EXPECT_EQ(0, SendMessageA(monitors, CB_GETCURSEL, 0, 0));
    EXPECT_FALSE(IsEnabled(dialog, IDC_MONITOR));
    EXPECT_FALSE(IsEnabled(dialog, IDC_BLANK_SCREENS));
    const HWND modes = GetDlgItem(dialog, IDC_VIDEO_MODE);
    // Mode entries read "W x H", so the width is the text before the first space and the height
    // the text after the last.
    const std::string desktop =
        std::to_string(GetSystemMetrics(SM_CXSCREEN)) + " x " + std::to_string(GetSystemMetrics(SM_CYSCREEN));
    EXPECT_EQ(desktop, SelectedEntry(modes));
    EXPECT_TRUE(IsChecked(dialog, IDC_USE_DESKTOP));
    EXPECT_FALSE(IsEnabled(dialog, IDC_VIDEO_MODE));

    SendMessageA(GetDlgItem(dialog, IDC_USE_DESKTOP), BM_CLICK, 0, 0);
    EXPECT_TRUE(IsEnabled(dialog, IDC_VIDEO_MODE));
    SendMessageA(modes, CB_SETCURSEL, 0, 0);
    // CB_SETCURSEL sends no notification, so the test sends CBN_SELENDOK itself, as the dialog
    // would get it from a user's choice.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_VIDEO_MODE, CBN_SELENDOK), reinterpret_cast<LPARAM>(modes));
    const std::string chosen = SelectedEntry(modes);
    for (const auto& slide : {std::make_pair(IDC_GAMMA, 75), std::make_pair(IDC_QUALITY, 1)})
    {
        const HWND trackbar = GetDlgItem(dialog, slide.first);
        SendMessageA(trackbar, TBM_SETPOS, TRUE, slide.second);
        // TBM_SETPOS does not notify the parent either; the WM_HSCROLL with TB_ENDTRACK makes the
        // dialog read the new position.
        SendMessageA(dialog, WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(trackbar));
    }
    EXPECT_EQ("Gamma control: 1.25", Text(dialog, IDC_GAMMA_LABEL));
    // Position 1 is "Low" in kQualityNames.
    EXPECT_EQ("Graphics quality: Low", Text(dialog, IDC_QUALITY_LABEL));
    SendMessageA(GetDlgItem(dialog, IDC_ENABLE_SOUNDS), BM_CLICK, 0, 0);
    EXPECT_FALSE(IsEnabled(dialog, IDC_SOUNDS_VOLUME));

    ClickButton(dialog, IDOK);
    EXPECT_EQ(0, run.Wait());
    EXPECT_EQ("2: 0", Stored("UseDesktopRes"));
    // An entry "1024 x 768" would be expected as "2: 1024" for the width and "2: 768" for the
    // height.
    EXPECT_EQ("2: " + chosen.substr(0, chosen.find(' ')), Stored("ModeWidth"));
    EXPECT_EQ("2: " + chosen.substr(chosen.rfind(' ') + 1), Stored("ModeHeight"));
    EXPECT_EQ("2: 22", Stored("ModeFormat"));
    EXPECT_EQ("2: 75", Stored("GammaControl"));
    EXPECT_EQ("2: 1", Stored("GraphicsQuality"));
    // Clicking Enable sounds unchecked it, so DisableSound is stored as 1.
    EXPECT_EQ("2: 1", Stored("DisableSound"));
    EXPECT_NE(std::string::npos, ReadSettingsLog().find("Monitor 0: \"")) << "the monitor is named in the log";
}

TEST_F(SettingsDialogProgramTest, RunAtStartupThatCannotBeWrittenIsReported)
{
    WriteRegistryText(HKEY_LOCAL_MACHINE, kProductKey, "AppPath", "C:\\Pond");
    const CWriteProtectedKey protectedKey(HKEY_CURRENT_USER, kRunKey);
    CProgramRun run(Saver(), " /c", Folder());
    const HWND dialog = Open(run);
    ASSERT_NE(nullptr, dialog);

    // Posted: the click waits for the error box.
    PostMessageA(GetDlgItem(dialog, IDC_RUN_AT_STARTUP), BM_CLICK, 0, 0);
    const HWND box = run.FindWindow("Error!");
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(dialog, GetWindow(box, GW_OWNER));
    // Only the start of the text is compared; the message must begin with it.
    EXPECT_EQ(0u, GetMessageBoxText(box).find("Error writing to the system registry."));
    ClickButton(box, IDOK);
    PumpUntil([&] { return !IsWindow(box); }, 5000);
    PumpUntil([] { return false; }, 200);
    // After the refused write the box shows unchecked again.
    EXPECT_FALSE(IsChecked(dialog, IDC_RUN_AT_STARTUP)) << "the box shows that Windows will not start it";
    EXPECT_EQ("<missing>", ReadRegistryText(HKEY_CURRENT_USER, kRunKey, "BrightmoorAnimatedWallpaper"));
    ClickButton(dialog, IDCANCEL);
    EXPECT_EQ(0, run.Wait());
}

TEST_F(SettingsDialogProgramTest, PlaylistEditorSavesItsListOrReportsWhyNot)
{
    const std::string music = m_Folder.WriteFile("song.ogg", "OggS");
    // The list holds one existing file and one on a drive that is not there.
    const std::string stored = FullPath(music) + "\nZ:\\Unplugged\\gone.mp3\n";
    WriteRegistryText(HKEY_LOCAL_MACHINE, kProductKey, "UsePlaylist", "2: 1");
    WriteRegistryText(HKEY_LOCAL_MACHINE, kProductKey, "PlayList", stored);
    CProgramRun run(Saver(), " /c", Folder());
    const HWND dialog = Open(run);
    ASSERT_NE(nullptr, dialog);
    ASSERT_TRUE(IsEnabled(dialog, IDC_EDIT_PLAYLIST));

    // Posted: the click runs the editor's own loop.
    PostMessageA(GetDlgItem(dialog, IDC_EDIT_PLAYLIST), BM_CLICK, 0, 0);
    const HWND editor = run.FindWindow("Playlist");
    ASSERT_NE(nullptr, editor);
    EXPECT_EQ(dialog, GetWindow(editor, GW_OWNER));
    // The editor lists both entries, including the file that is missing.
    EXPECT_EQ(2, SendMessageA(GetDlgItem(editor, IDC_PLAYLIST), LVM_GETITEMCOUNT, 0, 0));
    {
        // The protection is scoped to this block, so the second OK below can write.
        const CWriteProtectedKey protectedKey(HKEY_LOCAL_MACHINE, kProductKey);
        ClickButton(editor, IDOK);
        const HWND box = run.FindWindow("Error!");
        ASSERT_NE(nullptr, box);
        EXPECT_EQ(editor, GetWindow(box, GW_OWNER));
        ClickButton(box, IDOK);
        PumpUntil([&] { return !IsWindow(box); }, 5000);
        EXPECT_TRUE(IsWindow(editor)) << "the list is still there to be saved or dropped";
    }
    ClickButton(editor, IDOK);
    PumpUntil([&] { return !IsWindow(editor); }, 5000);
    EXPECT_FALSE(IsWindow(editor));
    // The missing file is saved back as well, so the stored text is unchanged.
    EXPECT_EQ(stored, Stored("PlayList")) << "the file that is not there now is kept";
    ClickButton(dialog, IDCANCEL);
    EXPECT_EQ(0, run.Wait());
    // The log counts both files in the list.
    EXPECT_NE(std::string::npos, ReadSettingsLog().find("Playlist saved: 2 files\n"));
}
