// The settings program's statistics against a loopback HTTPS recorder: the page view with the
// machine's properties, and the events of the dialog's buttons through the same client.
#include "SettingsUsage.h"

#include "Engine/Statistics/GoogleAnalytics4.h"
#include "StatisticsFixture.h"
#include "TestRegistry.h"

#include <gtest/gtest.h>

TEST(SettingsUsageTest, PageViewWithTheMonitorsAndLanguageThenTheButtonsEventsAndTheEnd)
{
    CCleanProductRegistry registry;
    CStatisticsFixture statistics;
    ASSERT_TRUE(statistics.Recorder().IsRunning());
    // The interface language is read from the product key, so every hit must carry de as both ul
    // and up.language.
    WriteRegistryText(HKEY_LOCAL_MACHINE, kProductKey, "Language", "3: de");

    // Two monitors give screen_count 2, with screen_size and screen_size2 in list order.
    SendSettingsUsageEvent({{1920, 1080}, {1280, 1024}});
    ASSERT_NE(g_pAnalytics, nullptr);
    SendSettingsEvent("VisitWebsiteClicked");
    // Releasing the program's client is what produces the fourth expected hit, end.
    g_pAnalytics.reset();

    // Sorting by hit number lines the hits up with the events array, whatever order they arrived
    // in.
    const auto hits = SortedByHitNumber(statistics.Recorder().WaitForRequests(4));
    ASSERT_EQ(hits.size(), 4u);
    const char* const events[] = {"page_view", "ScreenView", "VisitWebsiteClicked", "end"};
    const std::string screen = std::to_string(GetSystemMetrics(SM_CXSCREEN)) + "x" +
                               std::to_string(GetSystemMetrics(SM_CYSCREEN));
    for (size_t i = 0; i < hits.size(); ++i)
    {
        const RecordedRequest& hit = hits[i];
        SCOPED_TRACE(hit.Path);
        EXPECT_EQ(hit.Param("en"), events[i]);
        // Every hit, not only the page view, carries the page path and the user properties set
        // when the client was made.
        EXPECT_EQ(hit.Param("dl"), "Pondwick/Settings");
        EXPECT_EQ(hit.Param("sr"), screen);
        EXPECT_EQ(hit.Param("ul"), "de");
        EXPECT_EQ(hit.Param("up.language"), "de");
        EXPECT_EQ(hit.Param("up.app_name"), "Pondwick");
        EXPECT_EQ(hit.Param("up.app_version"), "2.1.14");
        EXPECT_EQ(hit.Param("upn.screen_count"), "2");
        EXPECT_EQ(hit.Param("up.screen_size"), "1920x1080");
        EXPECT_EQ(hit.Param("up.screen_size2"), "1280x1024");
        EXPECT_EQ(hit.Header("Origin"), "https://www.brightmoor.com");
    }
    EXPECT_EQ(hits[1].Param("ep.page_location"), "Pondwick/Settings");
}

TEST(SettingsUsageTest, WithoutAClientTheButtonsSendNothing)
{
    CStatisticsFixture statistics;
    // Reset first, so that no client left over from an earlier test can send the event.
    g_pAnalytics.reset();
    SendSettingsEvent("VisitWebsiteClicked");
    EXPECT_TRUE(statistics.Recorder().WaitForRequests(1, 1500).empty());
}
