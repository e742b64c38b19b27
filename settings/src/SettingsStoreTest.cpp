/*
 * Checks CSettingsStore against a scratch registry key. With no key, Load gives the defaults and
 * Save writes every one in the "2: <n>" form. Unreadable or mistyped values fall back to their
 * defaults with one log line each, while readable and unknown values are kept. A Save into a key
 * that cannot be created fails and logs an error. Each test builds a store on its key and runs
 * Load before reading or saving.
 */
#include "SettingsStore.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
const char kTestKey[] = "Software\\Brightmoor Tests\\SettingsStore";

// A scratch key under HKEY_CURRENT_USER in place of the product's, removed before and after each test.
class SettingsStoreTest : public ::testing::Test
{
protected:
    // Deleting the whole tree keeps values from an earlier failed run out of the next test.
    void SetUp() override { RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Brightmoor Tests"); }
    void TearDown() override { RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Brightmoor Tests"); }

    // Writes raw data of any registry type, so tests can plant values the store cannot read. A
    // failed create stops only this helper, with a fatal failure recorded.
    static void Write(const char* name, DWORD type, const void* data, size_t size)
    {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, kTestKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                                 &key, nullptr));
        RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(size));
        RegCloseKey(key);
    }
    static void WriteText(const char* name, const std::string& text) { Write(name, REG_SZ, text.data(), text.size()); }

    // The stored text, "<missing>" when the value is not there.
    static std::string Read(const char* name)
    {
        char data[8192] = {};
        // One byte is held back so the text stays zero-terminated even when the buffer is full.
        DWORD size = sizeof(data) - 1;
        // RRF_RT_ANY accepts a value of any type, and RRF_NOEXPAND returns expandable strings
        // unexpanded.
        if (RegGetValueA(HKEY_CURRENT_USER, kTestKey, name, RRF_RT_ANY | RRF_NOEXPAND, nullptr, data, &size) !=
            ERROR_SUCCESS)
            return "<missing>";
        // strnlen drops the terminator that the returned size counts.
        return std::string(data, strnlen(data, size));
    }
};

// The first test's log shows that this board yields a default graphics quality of 4.
const GraphicsHardwareFacts kStrongBoard = {512, 30, kVendorNvidia};
}  // namespace

TEST_F(SettingsStoreTest, NoKeyGivesTheDefaultsAndOkWritesThemAll)
{
    CSettingsStore store(HKEY_CURRENT_USER, kTestKey);
    const CLogCapture log;
    store.Load(kStrongBoard);
    EXPECT_TRUE(log.Contains("No stored settings: the defaults stand\n"));
    // The quality is logged before stored values are read, so it is the hardware default.
    EXPECT_TRUE(log.Contains("default graphics quality 4\n"));
    ASSERT_TRUE(store.Save());

    const struct
    {
        const char* name;
        const char* text;
    } expected[] = {
        {"EnableMultiMonitorMode", "2: 1"}, {"ShowBlackScreens", "2: 1"},      {"ShowFPS", "2: 0"},
        {"GammaControl", "2: 50"},          {"DisableOnMouseActivate", "2: 1"}, {"SoundsVolumePercentage", "2: 80"},
        {"MusicVolumePercentage", "2: 60"}, {"DisableSound", "2: 0"},          {"DisableMusic", "2: 0"},
        {"MonitorAspectRatio", "2: 4"},     {"WidescreenMode", "2: 0"},        {"GraphicsQuality", "2: 4"},
        {"UseDesktopRes", "2: 1"},          {"ModeWidth", "2: 1024"},          {"ModeHeight", "2: 768"},
        {"ModeFormat", "2: 22"},
    };
    for (const auto& e : expected)
        EXPECT_EQ(e.text, Read(e.name)) << e.name;
}

TEST_F(SettingsStoreTest, GarbageLeavesTheDefaultAndIsLogged)
{
    const DWORD thirty = 30;
    // A number in DWORD form, not text, is skipped with "not a text".
    Write("SoundsVolumePercentage", REG_DWORD, &thirty, sizeof(thirty));
    WriteText("GammaControl", "2: abc");
    // 5000 digits are reported as longer than the store's read buffer.
    WriteText("MusicVolumePercentage", "2: " + std::string(5000, '7'));
    WriteText("DisableSound", "3: no");
    // A stored fraction is logged in its re-read form, "1.500000", not as written.
    WriteText("WidescreenMode", "1: 1.5");
    // Without the space after the colon, the text is not a readable setting.
    WriteText("MonitorAspectRatio", "2:2");
    // An empty value leaves the default, 0, and writes no log line.
    WriteText("DisableMusic", "");
    WriteText("ShowFPS", "2: 1");
    WriteText("AppPath", "C:\\Program Files\\Pondwick 3D Screensaver");
    // A key with no dialog default is kept as it was read.
    WriteText("SoundsInWallpaper", "2: 1");

    CSettingsStore store(HKEY_CURRENT_USER, kTestKey);
    const CLogCapture log;
    store.Load(kStrongBoard);

    const struct
    {
        const char* name;
        int value;
        const char* logLine;
    } cases[] = {
        {"SoundsVolumePercentage", 80, "\"SoundsVolumePercentage\" skipped: not a text\n"},
        {"GammaControl", 50, "\"GammaControl\" skipped: not a readable setting\n"},
        {"MusicVolumePercentage", 60, "\"MusicVolumePercentage\" skipped: longer than the buffer\n"},
        {"DisableSound", 0, "\"DisableSound\" skipped: \"3: no\" is not an integer\n"},
        {"WidescreenMode", 0, "\"WidescreenMode\" skipped: \"1: 1.500000\" is not an integer\n"},
        {"MonitorAspectRatio", 4, "\"MonitorAspectRatio\" skipped: not a readable setting\n"},
        {"DisableMusic", 0, nullptr},
        {"ShowFPS", 1, nullptr},
        {"SoundsInWallpaper", 1, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value, store.GetInt(c.name));
        if (c.logLine)
        {
            EXPECT_TRUE(log.Contains(std::string("Settings value ") + c.logLine)) << log.Text();
        }
    }
    // Exactly six skipped lines for the six bad values; the empty value adds none.
    EXPECT_EQ(6u, log.Count(" skipped: ")) << log.Text();

    // OK mends the garbage, keeps what the renderer stored and leaves the plain values alone.
    store.SetInt("GammaControl", 75);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ("2: 75", Read("GammaControl"));
    EXPECT_EQ("2: 80", Read("SoundsVolumePercentage"));
    EXPECT_EQ("2: 60", Read("MusicVolumePercentage"));
    EXPECT_EQ("2: 0", Read("DisableSound"));
    EXPECT_EQ("2: 1", Read("SoundsInWallpaper"));
    EXPECT_EQ("C:\\Program Files\\Pondwick 3D Screensaver", Read("AppPath"));
}

TEST_F(SettingsStoreTest, SaveThatCannotCreateTheKeyFails)
{
    // A key below a volatile key must be volatile too, so the store's non-volatile key cannot be made.
    HKEY parent = nullptr;
    // The volatile parent is created by the test itself and removed by TearDown with the rest of
    // the tree.
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Brightmoor Tests\\Volatile", 0, nullptr,
                                             REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &parent, nullptr));
    RegCloseKey(parent);
    CSettingsStore store(HKEY_CURRENT_USER, "Software\\Brightmoor Tests\\Volatile\\Settings");
    store.Load({});
    // Capturing starts after Load, so only Save's lines are seen.
    const CLogCapture log;
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(log.Contains("ERROR: the settings could not be written to the registry\n"));
}
