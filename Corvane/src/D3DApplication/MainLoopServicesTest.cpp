#include "Engine/D3DApplication/GoogleAnalytics4.h"
#include "Engine/Utils/ClockTimers.h"
#include "FakeDirect3D.h"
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

class CKeepAliveApplication : public CTestApplication
{
public:
    using CD3DApplication::KeepStatisticsAlive;
};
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
        CKeepAliveApplication app;
        auto statistics = std::make_shared<CRecordingStatistics>();
        app.m_pStatistics = statistics;
        app.m_strStatisticsPage = "screensaver";
        app.m_fLastStatisticsHit = 1000;
        app.m_pStatisticsClock->SetTime(1000 + c.secondsSinceHit);
        app.KeepStatisticsAlive();
        EXPECT_EQ(statistics->Sent, c.expected) << c.secondsSinceHit << " s";
        if (!c.expected.empty())
            EXPECT_GT(app.m_fLastStatisticsHit, 1000 + c.secondsSinceHit - 1) << "the hit time moves on";
    }
}

TEST(StatisticsKeepAliveTest, NothingIsSentWithoutAClient)
{
    CKeepAliveApplication app;
    app.m_pStatisticsClock->SetTime(5000);
    app.KeepStatisticsAlive();
    EXPECT_FLOAT_EQ(app.m_fLastStatisticsHit, 0);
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
        app.m_bWallpaperMode = c.wallpaper;
        app.m_bMonitorOn = c.monitorOn;
        app.PowerSystem.bScreensaverRunning = c.screensaverRunning;
        EXPECT_EQ(app.CanRender(), c.expected) << c.wallpaper << c.monitorOn << c.screensaverRunning;
    }
}

TEST(FormatReportTest, SupportedFormatsAreLoggedByNameAndCounted)
{
    CLogSince log;
    CFakeDirect3D d3d;
    d3d.AddAdapter("Adapter", "\\\\.\\DISPLAY1").DepthFormats = {D3DFMT_D16, D3DFMT_D24FS8};
    CTestApplication app;
    app.m_pD3D = &d3d;
    EXPECT_EQ(app.LogDepthStencilFormats(D3DFMT_X8R8G8B8), 2u);
    EXPECT_TRUE(log.Contains("D3DFMT_D16\n"));
    EXPECT_TRUE(log.Contains("D3DFMT_D24FS8\n"));
    EXPECT_EQ(app.LogTextureFormats(0, D3DFMT_X8R8G8B8), 28u);
    EXPECT_TRUE(log.Contains("D3DFMT_DXT5\n"));
    app.m_pD3D = nullptr;
}
