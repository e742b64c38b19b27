// What the dialog's lists hold: the monitors alone and, when the first adapter drives several, as
// masters of all of them; the video modes of a monitor; the aspect ratios with the stored one chosen.
#include "SettingsLists.h"

#include "FakeDisplays.h"

#include <gtest/gtest.h>

namespace
{
// Only the entry texts, for comparing with a list of expected strings.
std::vector<std::string> Texts(const ListContent& content)
{
    std::vector<std::string> texts;
    for (const ListEntry& entry : content.Entries)
        texts.push_back(entry.Text);
    return texts;
}

// Only the item data, to check monitor numbers, the 1000 offset and mode indexes.
std::vector<LPARAM> Numbers(const ListContent& content)
{
    std::vector<LPARAM> numbers;
    for (const ListEntry& entry : content.Entries)
        numbers.push_back(entry.Data);
    return numbers;
}

// Two monitors on two adapters, each with modes of its own.
class SettingsListsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // "Left" gets two modes and "Right" one, so each monitor's mode list is different.
        // Enumerate must succeed, or the fixture's tests stop.
        CFakeAdapter& left = m_Displays.AddAdapter("Board", "Left", 1280, 1024);
        left.AddMode(1280, 1024, D3DFMT_X8R8G8B8);
        left.AddMode(1024, 768, D3DFMT_X8R8G8B8);
        m_Displays.AddAdapter("Board", "Right", 1920, 1080).AddMode(1920, 1080, D3DFMT_X8R8G8B8);
        ASSERT_EQ(S_OK, m_Adapters.Enumerate(m_Displays.Direct3D(), m_Displays.GetDescriber()));
    }

    CFakeDisplays m_Displays;
    CAdapterChoices m_Adapters;
};
}  // namespace

TEST_F(SettingsListsTest, MonitorEntries)
{
    const std::vector<std::string> single = {"Left", "Right"};
    const std::vector<std::string> withMasters = {"Left", "Right", "Multi-monitor: Left master",
                                                  "Multi-monitor: Right master"};
    // Each row gives the builder's inputs and its expected texts and selection. With
    // adaptersInGroup 1, the list has no master entries even when multi-monitor mode is on.
    // Monitor 5 is not there, so nothing is selected.
    const struct
    {
        const char* name;
        UINT curMonitor;
        bool multiMonitor;
        UINT adaptersInGroup;
        std::vector<std::string> texts;
        int selected;
    } cases[] = {
        {"two monitors on two adapters", 1, true, 1, single, 1},
        {"two monitors on one adapter, drawing on all from monitor 1", 1, true, 2, withMasters, 3},
        {"two monitors on one adapter, drawing on all from monitor 0", 0, true, 2, withMasters, 2},
        {"two monitors on one adapter, drawing on one", 1, false, 2, withMasters, 1},
        {"a current monitor that is not there", 5, false, 2, withMasters, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ListContent content = BuildMonitorList(m_Adapters, c.curMonitor, c.multiMonitor, c.adaptersInGroup);
        EXPECT_EQ(c.texts, Texts(content));
        EXPECT_EQ(c.selected, content.Selected);
    }
    // Single monitors keep their index as data; the master entries add 1000, so Right master is
    // 1001.
    EXPECT_EQ((std::vector<LPARAM>{0, 1, 1000, 1001}), Numbers(BuildMonitorList(m_Adapters, 0, true, 2)));
}

TEST(SettingsLists, OneMonitorHasOneEntry)
{
    CFakeDisplays displays;
    displays.AddAdapter("Board", "Only", 1024, 768).AddMode(1024, 768, D3DFMT_X8R8G8B8);
    CAdapterChoices adapters;
    ASSERT_EQ(S_OK, adapters.Enumerate(displays.Direct3D(), displays.GetDescriber()));
    // A group of 4 still gives one entry, because a single monitor never gets a master entry.
    const ListContent content = BuildMonitorList(adapters, 0, true, 4);
    EXPECT_EQ(std::vector<std::string>{"Only"}, Texts(content));
    EXPECT_EQ(0, content.Selected);
}

TEST_F(SettingsListsTest, ModeEntriesOfTheMonitor)
{
    // Selected index 1 picks "1024 x 768", the second mode of Left.
    const ListContent left = BuildModeList(m_Adapters, 0, 1);
    EXPECT_EQ((std::vector<std::string>{"1280 x 1024", "1024 x 768"}), Texts(left));
    EXPECT_EQ((std::vector<LPARAM>{0, 1}), Numbers(left));
    EXPECT_EQ(1, left.Selected);
    EXPECT_EQ(std::vector<std::string>{"1920 x 1080"}, Texts(BuildModeList(m_Adapters, 1, 0)));
    // Index 2 is past the two adapters, so the content is empty with Selected -1.
    EXPECT_TRUE(BuildModeList(m_Adapters, 2, 0).Entries.empty()) << "no such monitor";
}

TEST(SettingsLists, AspectRatioOfTheStoredCode)
{
    const ListContent content = BuildAspectRatioList(4);
    EXPECT_EQ((std::vector<std::string>{"5:4 (most LCDs 17-19\")", "4:3 (CRT, most LCDs 15, 20-21\")",
                                        "16:9 (widescreen LCDs)", "16:10 (most widescreen LCDs)", "Autodetect"}),
              Texts(content));
    EXPECT_EQ((std::vector<LPARAM>{0, 1, 2, 3, 4}), Numbers(content));
    const struct
    {
        int stored;
        int selected;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {7, 0}, {-1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.selected, BuildAspectRatioList(c.stored).Selected) << c.stored;
}
