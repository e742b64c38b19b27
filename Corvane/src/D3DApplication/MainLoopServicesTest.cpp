/*
 * Tests services that the idle pass relies on. The statistics session's keep-alive is checked
 * against a request recorder, CanRender's wallpaper gating against the test application's power
 * system, and the device manager's format logging against a fake Direct3D.
 */
#include "Engine/Statistics/GoogleAnalytics4.h"
#include "Engine/Utils/ClockTimers.h"
#include "FakeDirect3D.h"
#include "LogCapture.h"
#include "StatisticsFixture.h"
#include "TestApplication.h"

#include <gtest/gtest.h>

namespace
{
// The monitor state as the wallpaper's monitor device reports it on the next poll.
void ReportMonitorPower(CTestApplication& app, bool on)
{
    // A manual-reset, unsignalled event stands as the monitor device handle; setting up power with
    // it and polling makes IsMonitorOn report `on`.
    app.PowerSystem.hMonitorDevice = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    app.PowerSystem.bMonitorOn = on;
    app.Power().SetUp(true, nullptr, 0);
    app.PollMonitorPower();
}
}  // namespace

// The session's clock is set by the test; the hits go to a recorder of the test's own.
TEST(StatisticsKeepAliveTest, EventAfterFiveMinutesPageViewAfterHalfAnHour)
{
    struct Case
    {
        float secondsSinceHit;
        std::vector<std::string> expectedEvents;
    };
    // With the last hit at 1000 s, 299 s sends nothing, 301 s sends one page_view event, and 1801
    // s sends page_view and then ScreenView.
    const Case cases[] = {
        {299, {}},
        {301, {"page_view"}},
        {1801, {"page_view", "ScreenView"}},
    };
    for (const Case& c : cases)
    {
        CStatisticsFixture statistics;
        ASSERT_TRUE(statistics.Recorder().IsRunning());
        CStatisticsSession session;
        auto client = std::make_shared<GoogleAnalytics4>(1, false, "KEEPALIVE-TEST", "");
        client->SendPageView("Test/Screensaver");
        // Wine's TLS layer now and then loses one of several requests that run at once: the
        // keep-alive is sent once the page view's hits are in.
        statistics.Recorder().WaitForRequests(2);
        session.Start(client, "Test/Screensaver", 1000);
        session.Clock().SetTime(1000 + c.secondsSinceHit);
        session.KeepAlive();

        // The first two hits come from the SendPageView call made before the session starts; any
        // keep-alive hits follow them.
        const size_t expectedCount = 2 + c.expectedEvents.size();
        // Sorting by hit number puts the keep-alive hits at index 2 and after, whatever order they
        // arrived in.
        const auto hits = SortedByHitNumber(statistics.Recorder().WaitForRequests(expectedCount));
        ASSERT_EQ(hits.size(), expectedCount) << c.secondsSinceHit << " s";
        for (size_t i = 0; i < c.expectedEvents.size(); ++i)
        {
            const RecordedRequest& hit = hits[2 + i];
            EXPECT_EQ(hit.Param("en"), c.expectedEvents[i]) << c.secondsSinceHit << " s";
            EXPECT_EQ(hit.Param("dl"), "Test/Screensaver") << "the keep-alive stays on the page";
        }
        if (c.secondsSinceHit == 301)
        {
            EXPECT_FALSE(hits[2].Has("ep.page_location")) << "a keep-alive carries no parameters";
        }
        if (!c.expectedEvents.empty())
        {
            // A sent keep-alive moves the last hit time up to about the clock's time.
            EXPECT_GT(session.GetLastHit(), 1000 + c.secondsSinceHit - 1) << "the hit time moves on";
        }
        session.Release();
    }
}

TEST(StatisticsKeepAliveTest, NothingIsSentWithoutAClient)
{
    CStatisticsSession session;
    session.Clock().SetTime(5000);
    session.KeepAlive();
    // Without a client, the last hit stays 0 even though 5000 s have passed.
    EXPECT_FLOAT_EQ(session.GetLastHit(), 0);
}

TEST(CanRenderTest, WallpaperRendersOnlyWithTheMonitorOnAndNoScreensaver)
{
    struct Case
    {
        bool wallpaper;
        bool monitorOn;
        BOOL screensaverRunning;
        bool expected;
    };
    // Outside wallpaper mode rendering goes on even with the monitor off and a screensaver
    // running; in wallpaper mode it needs the monitor on and no screensaver.
    const Case cases[] = {
        {false, false, TRUE, true},
        {true, true, FALSE, true},
        {true, true, TRUE, false},
        {true, false, FALSE, false},
    };
    for (const Case& c : cases)
    {
        CTestApplication app;
        app.SetWallpaperMode(c.wallpaper);
        ReportMonitorPower(app, c.monitorOn);
        app.PowerSystem.bScreensaverRunning = c.screensaverRunning;
        EXPECT_EQ(app.Power().IsMonitorOn(), c.monitorOn);
        EXPECT_EQ(app.CanRender(), c.expected) << c.wallpaper << c.monitorOn << c.screensaverRunning;
    }
}

TEST(FormatReportTest, SupportedFormatsAreLoggedByNameAndCounted)
{
    CLogCapture log;
    CFakeDirect3D d3d;
    d3d.AddAdapter("Adapter", "\\\\.\\DISPLAY1").DepthFormats = {D3DFMT_D16, D3DFMT_D24FS8};
    CTestApplication app;
    app.Devices().AttachDirect3D(&d3d);
    // The count is 2, one for each depth format given to the fake adapter.
    EXPECT_EQ(app.Devices().LogDepthStencilFormats(D3DFMT_X8R8G8B8), 2u);
    EXPECT_TRUE(log.Contains("D3DFMT_D16\n"));
    EXPECT_TRUE(log.Contains("D3DFMT_D24FS8\n"));
    EXPECT_EQ(app.Devices().LogTextureFormats(0, D3DFMT_X8R8G8B8), 28u);
    EXPECT_TRUE(log.Contains("D3DFMT_DXT5\n"));
}
