// The tray menu's lines for the application's states, and the menu shown by its own thread.
#include "Engine/Shell/TrayMenu.h"
#include "TrayMenuProbe.h"

#include <gtest/gtest.h>

namespace
{
// This is the same greyed pair the menu code uses, written out here so the expected flags can be
// read directly.
constexpr UINT kGreyed = MF_GRAYED | MF_DISABLED;

// The "~" prefix shows that each line's text went through the translate function and is not the
// raw key.
std::string Translated(const std::string& key)
{
    return "~" + key;
}

struct SExpectedLine
{
    WORD id;
    const char* text;
    UINT flags;
};

// The ASSERT on size returns from this helper early, so the loop never indexes past either vector.
// Each mismatch names its line index.
void ExpectLines(const std::vector<STrayMenuItem>& items, const std::vector<SExpectedLine>& expected)
{
    ASSERT_EQ(expected.size(), items.size());
    for (size_t i = 0; i < items.size(); ++i)
    {
        EXPECT_EQ(expected[i].id, items[i].id) << "line " << i;
        EXPECT_EQ(expected[i].text, items[i].strText) << "line " << i;
        EXPECT_EQ(expected[i].flags, items[i].flags) << "line " << i;
    }
}
}  // namespace

// A running state greys Start and enables Stop, and bSoundsOn checks the sounds line. The music
// line is still shown, unchecked, with the state's default fields. Each separator is expected as
// id 0, empty text and MF_SEPARATOR.
TEST(TrayMenu, LinesFollowTheApplicationsState)
{
    STrayMenuState running;
    running.bRunning = true;
    running.bSoundsOn = true;
    ExpectLines(MakeTrayMenuItems(running, Translated), {
                                                            {1002, "~Start", MF_STRING | kGreyed},
                                                            {1003, "~Stop", MF_STRING},
                                                            {0, "", MF_SEPARATOR},
                                                            {1007, "~Restart", MF_STRING},
                                                            {0, "", MF_SEPARATOR},
                                                            {1008, "~Enable sounds", MF_STRING | MF_CHECKED},
                                                            {1009, "~Enable music", MF_STRING},
                                                            {0, "", MF_SEPARATOR},
                                                            {1004, "~Settings...", MF_STRING},
                                                            {0, "", MF_SEPARATOR},
                                                            {1006, "~Run at Windows startup", MF_STRING},
                                                            {0, "", MF_SEPARATOR},
                                                            {1001, "~Exit", MF_STRING},
                                                        });

    // The default bRunning is false, so Start is enabled and Stop is greyed. Going by the 13-line
    // list above, index 5 is sounds, 6 is music and 10 is run at startup.
    STrayMenuState stopped;
    stopped.bMusicOn = true;
    stopped.bRunAtStartup = true;
    const std::vector<STrayMenuItem> items = MakeTrayMenuItems(stopped, Translated);
    ASSERT_EQ(13u, items.size());
    EXPECT_EQ(MF_STRING, items[0].flags) << "Start";
    EXPECT_EQ(MF_STRING | kGreyed, items[1].flags) << "Stop";
    EXPECT_EQ(MF_STRING, items[5].flags) << "sounds off";
    EXPECT_EQ(MF_STRING | MF_CHECKED, items[6].flags) << "music on";
    EXPECT_EQ(MF_STRING | MF_CHECKED, items[10].flags) << "run at startup";
}

// Dropping the two items gives 13 - 2 = 11 lines, and every separator stays.
TEST(TrayMenu, WithoutTheSoundAndMusicItemsTheirLinesAreLeftOut)
{
    STrayMenuState state;
    state.bSoundsItem = false;
    state.bMusicItem = false;
    const std::vector<STrayMenuItem> items = MakeTrayMenuItems(state, Translated);
    ASSERT_EQ(11u, items.size());
    for (const STrayMenuItem& item : items)
        EXPECT_TRUE(item.id != kTrayCommandSounds && item.id != kTrayCommandMusic) << item.strText;
}

// The probe's window is the command window, so the chosen command is posted to it. The state
// checks use masks because a shown item's state may carry other bits.
TEST(TrayMenu, ThreadShowsTheLinesAndPostsTheChoice)
{
    STrayMenuState state;
    state.bRunning = true;
    state.bRunAtStartup = true;
    CTrayMenuProbe probe;
    ASSERT_TRUE(StartTrayMenuThread(probe.Window(), MakeTrayMenuItems(state, Translated)));
    ASSERT_TRUE(probe.WaitForMenu());

    const std::vector<CTrayMenuProbe::SLine> lines = probe.Lines();
    ASSERT_EQ(13u, lines.size());
    EXPECT_EQ(1002u, lines[0].id);
    EXPECT_EQ("~Start", lines[0].strText);
    EXPECT_EQ(kGreyed, lines[0].state & kGreyed);
    EXPECT_EQ("~Stop", lines[1].strText);
    EXPECT_EQ(0u, lines[1].state & kGreyed);
    EXPECT_NE(0u, lines[2].state & MF_SEPARATOR);
    EXPECT_EQ(1006u, lines[10].id);
    EXPECT_NE(0u, lines[10].state & MF_CHECKED);
    EXPECT_EQ("~Exit", lines[12].strText);

    // A dismissed menu makes TrackPopupMenu return 0, and TrackMenu still posts WM_COMMAND with
    // LOWORD(0). The start value 0xFFFF shows that a command really arrived and that it was 0.
    probe.Dismiss();
    WORD command = 0xFFFF;
    ASSERT_TRUE(probe.WaitForCommand(command));
    EXPECT_EQ(0, command) << "a dismissed menu posts no command";
}
