#include "Engine/D3DApplication/GoogleAnalytics4.h"
#include "Engine/Utils/ClockTimers.h"
#include "FakeDirect3D.h"
#include "LogCapture.h"
#include "TestApplication.h"

#include <gtest/gtest.h>

namespace
{
class CRecordingStatistics : public GoogleAnalytics4
{
public:
    void SendEvent(const std::string& eventName) override { Sent.push_back("event " + eventName); }
    void SendPageView(const std::string& page) override { Sent.push_back("page " + page); }

    std::vector<std::string> Sent;
};

// The monitor state as the wallpaper's monitor device reports it on the next poll.
void ReportMonitorPower(CTestApplication& app, bool on)
{
    app.PowerSystem.hMonitorDevice = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    app.PowerSystem.bMonitorOn = on;
    app.Power().SetUp(true, nullptr, 0);
    app.PollMonitorPower();
}
}  // namespace

TEST(StatisticsKeepAliveTest, EventAfterFiveMinutesPageViewAfterHalfAnHour)
{
    struct Case
    {
        float secondsSinceHit;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {299, {}},
        {301, {"event supportSession"}},
        {1801, {"page screensaver"}},
    };
    for (const Case& c : cases)
    {
        CStatisticsSession session;
        auto statistics = std::make_shared<CRecordingStatistics>();
        session.Start(statistics, "screensaver", 1000);
        session.Clock().SetTime(1000 + c.secondsSinceHit);
        session.KeepAlive();
        EXPECT_EQ(statistics->Sent, c.expected) << c.secondsSinceHit << " s";
        if (!c.expected.empty())
        {
            EXPECT_GT(session.GetLastHit(), 1000 + c.secondsSinceHit - 1) << "the hit time moves on";
        }
    }
}

TEST(StatisticsKeepAliveTest, NothingIsSentWithoutAClient)
{
    CStatisticsSession session;
    session.Clock().SetTime(5000);
    session.KeepAlive();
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
    EXPECT_EQ(app.Devices().LogDepthStencilFormats(D3DFMT_X8R8G8B8), 2u);
    EXPECT_TRUE(log.Contains("D3DFMT_D16\n"));
    EXPECT_TRUE(log.Contains("D3DFMT_D24FS8\n"));
    EXPECT_EQ(app.Devices().LogTextureFormats(0, D3DFMT_X8R8G8B8), 28u);
    EXPECT_TRUE(log.Contains("D3DFMT_DXT5\n"));
}
