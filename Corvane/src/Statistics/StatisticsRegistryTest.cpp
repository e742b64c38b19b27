// The statistics values of the maker's key: the switch, the client id made once, the session count.
#include "Engine/Statistics/StatisticsRegistry.h"
#include "LogCapture.h"
#include "StatisticsFixture.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <regex>

namespace
{
// Keeps the maker's statistics values as they were before the test.
class StatisticsRegistryTest : public ::testing::Test
{
protected:
    // Writes each saved value back, with nullopt removing the value.
    void TearDown() override
    {
        for (const auto& [name, value] : m_Saved)
            CStatisticsFixture::SetMakerValue(name, value);
    }

    // Read when the fixture is built, before the test body changes anything. DisableAnalytics is
    // always restored to "1", not to its earlier value, so statistics stay off after these tests.
    const std::pair<const char*, std::optional<std::string>> m_Saved[5] = {
        {"DisableAnalytics", "1"},
        {"ClientGuid", CStatisticsFixture::ReadMakerValue("ClientGuid")},
        {"SessionCount", CStatisticsFixture::ReadMakerValue("SessionCount")},
        {"StatisticsServer", CStatisticsFixture::ReadMakerValue("StatisticsServer")},
        {"StatisticsMeasurementId", CStatisticsFixture::ReadMakerValue("StatisticsMeasurementId")},
    };
};

// Writes a REG_DWORD so a test can store a value that is not a string. An ASSERT failure here
// returns only from this helper.
void SetMakerDword(const char* name, DWORD value)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Brightmoor", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    RegCloseKey(key);
}
}  // namespace

TEST_F(StatisticsRegistryTest, OnlyAStringValueSwitchesStatisticsOff)
{
    CStatisticsFixture::SetMakerValue("DisableAnalytics", std::nullopt);
    EXPECT_FALSE(IsAnalyticsDisabled());
    CStatisticsFixture::SetMakerValue("DisableAnalytics", "");
    EXPECT_TRUE(IsAnalyticsDisabled());
    CStatisticsFixture::SetMakerValue("DisableAnalytics", "no");
    EXPECT_TRUE(IsAnalyticsDisabled()) << "the text is not looked at";
    // A DWORD is not read as a string, so the switch counts as absent.
    SetMakerDword("DisableAnalytics", 1);
    EXPECT_FALSE(IsAnalyticsDisabled());
}

TEST_F(StatisticsRegistryTest, ClientIdIsMadeOnceAndKept)
{
    // Removed so that ReadClientGuid must create a new id.
    CStatisticsFixture::SetMakerValue("ClientGuid", std::nullopt);
    const auto [created, isNew] = ReadClientGuid();
    EXPECT_TRUE(isNew);
    // The same pattern CreateGuidText prints.
    EXPECT_TRUE(std::regex_match(created, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}")))
        << created;
    EXPECT_EQ(CStatisticsFixture::ReadMakerValue("ClientGuid"), created);

    const auto [again, againNew] = ReadClientGuid();
    EXPECT_EQ(again, created);
    EXPECT_FALSE(againNew);

    // An empty id is read as it is and never replaced: no statistics.
    CStatisticsFixture::SetMakerValue("ClientGuid", "");
    // The stored empty string comes back as it is, with isNew false and nothing written.
    EXPECT_EQ(ReadClientGuid(), std::make_pair(std::string(), false));
    EXPECT_EQ(CStatisticsFixture::ReadMakerValue("ClientGuid"), "");
}

TEST_F(StatisticsRegistryTest, ClientIdWithALineBreakIsMadeAgain)
{
    CStatisticsFixture::SetMakerValue("ClientGuid", "ABC\r\nX-Extra: 1");
    const CLogCapture log;
    const auto [id, isNew] = ReadClientGuid();
    EXPECT_TRUE(isNew);
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}"))) << id;
    EXPECT_EQ(CStatisticsFixture::ReadMakerValue("ClientGuid"), id);
    EXPECT_TRUE(log.Contains("Statistics value \"ClientGuid\" holds a line break: it counts as not set\n"))
        << log.Text();
}

TEST_F(StatisticsRegistryTest, SessionCountGoesUpByOneOrStartsAgain)
{
    // Covers a missing count, a normal step, empty and non-numeric text, a sign, the last step
    // below INT_MAX, INT_MAX itself starting again, and an 11-digit value over the length limit.
    const std::pair<std::optional<std::string>, int> cases[] = {
        {std::nullopt, 1}, {"7", 8},         {"", 1},           {"12x", 1},
        {"-3", 1},         {"2147483646", 2147483647}, {"2147483647", 1}, {"99999999999", 1},
    };
    for (const auto& [stored, expected] : cases)
    {
        CStatisticsFixture::SetMakerValue("SessionCount", stored);
        EXPECT_EQ(IncrementSessionCount(), expected) << stored.value_or("(none)");
        // After each call the stored count equals the returned one.
        EXPECT_EQ(CStatisticsFixture::ReadMakerValue("SessionCount"), std::to_string(expected));
    }
}

TEST_F(StatisticsRegistryTest, ServerAndMeasurementIdFromTheMakersValues)
{
    struct Case
    {
        std::optional<std::string> stored;
        std::string host;
        uint16_t port;
    };
    // A missing value leaves host empty and port 0; a bad port leaves the whole text as the host.
    const Case cases[] = {
        {std::nullopt, "", 0},
        {"stats.example.com", "stats.example.com", 0},
        {"localhost:8443", "localhost", 8443},
        {":8443", "", 8443},
        {"host:99999", "host:99999", 0},
    };
    for (const Case& c : cases)
    {
        CStatisticsFixture::SetMakerValue("StatisticsServer", c.stored);
        const StatisticsServer server = ReadStatisticsServer();
        EXPECT_EQ(server.Host, c.host) << c.stored.value_or("(none)");
        EXPECT_EQ(server.Port, c.port) << c.stored.value_or("(none)");
    }
    // With no stored id the default comes back.
    CStatisticsFixture::SetMakerValue("StatisticsMeasurementId", std::nullopt);
    EXPECT_EQ(ReadMeasurementId(), "HP4WNV5173");
    CStatisticsFixture::SetMakerValue("StatisticsMeasurementId", "ABC123");
    EXPECT_EQ(ReadMeasurementId(), "ABC123");
}
