// The renderer's usage statistics, started by the application's start-up and posted to a loopback
// HTTPS recorder: the start-up's three hits with the machine's properties, the client id made once,
// one more session a start, nothing while the statistics are switched off, "end" at the end.
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Shell/ScreensaverApp.h"
#include "Engine/Statistics/StatisticsRegistry.h"
#include "FakeDirect3D.h"
#include "FakePowerSystem.h"
#include "FakeShellSystem.h"
#include "TestProductIdentity.h"
#include "StatisticsFixture.h"
#include "TestApplication.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// The result of EnumDisplayDevicesA is not checked. If it fails, the zeroed structure gives an
// empty name. The fake adapter is given this name, so it carries the name of the machine's first
// display.
std::string FirstDisplayDeviceName()
{
    DISPLAY_DEVICEA device = {};
    device.cb = sizeof(device);
    EnumDisplayDevicesA(nullptr, 0, &device, 0);
    return device.DeviceName;
}

// It gives the product texts the statistics report: a name with spaces that become underscores,
// version 1.4, a build hash chosen per run and language "fr".
class CStatisticsApplication : public CTestApplication
{
public:
    explicit CStatisticsApplication(std::string buildHash) : m_strBuildHash(std::move(buildHash)) {}
    std::string GetProductName() override { return "Test Pond Saver"; }
    std::string GetProductVersion() override { return "1.4"; }
    std::string GetBuildHash() override { return m_strBuildHash; }
    std::string GetLanguage() override { return "fr"; }

private:
    std::string m_strBuildHash;
};

// Base classes are built in the order they are declared. These fakes therefore exist before
// CScreensaverApp's constructor receives ShellSystem, and they are destroyed after it.
struct CFakeSystemsOwner
{
    CFakeShellSystem ShellSystem;
    CFakePowerSystem PowerSystem;
};

// The screensaver shell's application with its own product texts and the test program's build hash.
class CStatisticsScreensaverApp : public CFakeSystemsOwner, public CScreensaverApp
{
public:
    // The power fake can only be attached once the CScreensaverApp base has been built, so this is
    // done in the constructor body.
    CStatisticsScreensaverApp() : CScreensaverApp("", Identity(), ShellSystem) { Power().SetPowerSystem(PowerSystem); }
    static SProductIdentity Identity()
    {
        // "Shell Stats" is expected to be reported as "Shell_Stats", with version 2.1.
        SProductIdentity identity = MakeTestIdentity("Shell Stats", "shellstats");
        identity.strVersion = "2.1";
        return identity;
    }
    // The scene overrides do nothing, because the test only drives StartUsageStatistics.
    HRESULT UpdateFrame() override { return S_OK; }
    HRESULT InitScene() override { return S_OK; }
    void ReleaseScene() override {}
    void RenderScene() override {}
};

// Starts an application on a fake adapter and ends it; its hits go to the fixture's recorder.
class UsageStatisticsTest : public ::testing::Test
{
protected:
    UsageStatisticsTest()
    {
        // The one 1024x768 mode fixes the back buffer that start-up can pick.
        m_D3D.AddAdapter("Fake Adapter", FirstDisplayDeviceName().c_str()).AddMode(1024, 768, D3DFMT_X8R8G8B8);
    }

    // The application runs for the call; what it told about itself is kept.
    void RunApplication(const std::string& buildHash)
    {
        auto app = std::make_unique<CStatisticsApplication>(buildHash);
        app->pDirect3D = &m_D3D;
        // If this ASSERT fails, only this helper returns. The calling test goes on and fails at
        // its own hit-count checks.
        ASSERT_EQ(app->Create(GetModuleHandleA(nullptr)), S_OK);
        const D3DPRESENT_PARAMETERS& present = app->Devices().PresentParams();
        // The resolution and monitor count are read before Cleanup, because the hits are compared
        // with them after the application is gone.
        m_strResolution = std::to_string(present.BackBufferWidth) + "x" + std::to_string(present.BackBufferHeight);
        m_uMonitors = app->Windows().GetMonitorCount();
        app->Cleanup();
        if (HWND window = app->Windows().GetMainWindow())
            DestroyWindow(window);
        app.reset();
        // Clearing the device manager's device lets the next run start without the previous run's
        // device.
        CDeviceManager::GetInstance()->SetDevice(nullptr);
    }

    CStatisticsFixture m_Statistics;
    CFakeDirect3D m_D3D;
    std::string m_strResolution;
    uint32_t m_uMonitors = 0;
};
}  // namespace

TEST_F(UsageStatisticsTest, StartUpSendsTimingAndPageViewWithTheMachinesPropertiesAndTheEndFollows)
{
    ASSERT_TRUE(m_Statistics.Recorder().IsRunning());
    // With the client id removed, this run has to make one. A stored session count of 9 makes this
    // session 10.
    CStatisticsFixture::SetMakerValue("ClientGuid", std::nullopt);
    CStatisticsFixture::SetMakerValue("SessionCount", "9");
    RunApplication("pondwick_1a2b3c");

    // Three hits come from start-up and the fourth, "end", comes from Cleanup. Sorting by hit
    // number puts them in the order of the events array.
    const auto hits = SortedByHitNumber(m_Statistics.Recorder().WaitForRequests(4));
    ASSERT_EQ(hits.size(), 4u);
    const char* const events[] = {"timing", "page_view", "ScreenView", "end"};
    const auto clientId = CStatisticsFixture::ReadMakerValue("ClientGuid");
    ASSERT_TRUE(clientId.has_value());
    for (size_t i = 0; i < hits.size(); ++i)
    {
        const RecordedRequest& hit = hits[i];
        SCOPED_TRACE(hit.Path);
        EXPECT_EQ(hit.Param("en"), events[i]);
        EXPECT_EQ(hit.Param("cid"), *clientId);
        EXPECT_EQ(hit.Param("sct"), "10");
        EXPECT_EQ(hit.Param("sr"), m_strResolution);
        EXPECT_EQ(hit.Param("ul"), "fr");
        EXPECT_EQ(hit.Param("up.app_name"), "Test_Pond_Saver");
        // The app version is 1.4, then ".", then the hash's tail after its last "_", which is
        // 1a2b3c.
        EXPECT_EQ(hit.Param("up.app_version"), "1.4.1a2b3c");
        EXPECT_EQ(hit.Param("up.language"), "fr");
        EXPECT_EQ(hit.Param("up.is_wallpaper"), "False");
        EXPECT_EQ(hit.Param("upn.screen_count"), std::to_string(m_uMonitors));
        EXPECT_FALSE(hit.Param("up.screen_size").empty());
        EXPECT_EQ(hit.Header("Origin"), "") << "a framework given no website of its maker sends no origin";
        EXPECT_NE(hit.Param("up.os_version").find('.'), std::string::npos);
        // Only the first hit carries _fv, because this run made the id. Every hit after the timing
        // hit carries dl.
        EXPECT_EQ(hit.Has("_fv"), i == 0) << "the id was made by this run";
        EXPECT_EQ(hit.Has("dl"), i > 0);
    }
    EXPECT_TRUE(hits[0].Has("epn.value"));
    EXPECT_EQ(hits[1].Param("dl"), "Test_Pond_Saver/Screensaver");
    EXPECT_EQ(hits[2].Param("ep.page_title"), "Test_Pond_Saver/Screensaver");

    // The next start: the same id, the next session, no first visit; a hash without "_" is the tail.
    RunApplication("deadbeef");
    // The recorder still holds the first run's four hits, so eight in all are waited for. The
    // second run's hits are picked out by sct 11.
    const auto next = SortedByHitNumber(m_Statistics.Recorder().WaitForRequests(8));
    ASSERT_EQ(next.size(), 8u);
    EXPECT_EQ(CStatisticsFixture::ReadMakerValue("ClientGuid"), clientId);
    for (const RecordedRequest& hit : next)
    {
        if (hit.Param("sct") != "11")
            continue;
        EXPECT_EQ(hit.Param("cid"), *clientId);
        EXPECT_FALSE(hit.Has("_fv"));
        // "deadbeef" has no "_", so the whole hash is used as the tail.
        EXPECT_EQ(hit.Param("up.app_version"), "1.4.deadbeef");
    }
    EXPECT_EQ(CStatisticsFixture::ReadMakerValue("SessionCount"), "11");
}

// Any string value under DisableAnalytics, even an empty one, switches statistics off. No hit
// arrives within the 2000 wait, and the session count stays at 4.
TEST_F(UsageStatisticsTest, SwitchedOffByAStringValueNothingIsSentOrCounted)
{
    ASSERT_TRUE(m_Statistics.Recorder().IsRunning());
    CStatisticsFixture::SetMakerValue("SessionCount", "4");
    CStatisticsFixture::SetMakerValue("DisableAnalytics", "");
    RunApplication("pondwick_1a2b3c");
    EXPECT_TRUE(m_Statistics.Recorder().WaitForRequests(1, 2000).empty());
    EXPECT_EQ(CStatisticsFixture::ReadMakerValue("SessionCount"), "4");
}

TEST_F(UsageStatisticsTest, ScreensaverShellReportsItsOwnProductTexts)
{
    ASSERT_TRUE(m_Statistics.Recorder().IsRunning());
    {
        // The inner block destroys the application once its three start hits have arrived. That
        // destruction sends the fourth hit, "end", which is read after the block.
        CStatisticsScreensaverApp app;
        app.StartUsageStatistics();
        EXPECT_EQ(m_Statistics.Recorder().WaitForRequests(3).size(), 3u);
    }
    const auto hits = SortedByHitNumber(m_Statistics.Recorder().WaitForRequests(4));
    ASSERT_EQ(hits.size(), 4u);
    for (const RecordedRequest& hit : hits)
    {
        SCOPED_TRACE(hit.Path);
        EXPECT_EQ(hit.Param("up.app_name"), "Shell_Stats");
        // The test program's build hash is "shelltests_7".
        EXPECT_EQ(hit.Param("up.app_version"), "2.1.7");
        EXPECT_EQ(hit.Param("ul"), "en");
        // An Origin header is expected here. The first test instead expects none, since a
        // framework given no maker website sends none.
        EXPECT_EQ(hit.Header("Origin"), "https://www.brightmoor.com");
    }
    EXPECT_EQ(hits[1].Param("dl"), "Shell_Stats/Screensaver");
    EXPECT_EQ(hits[3].Param("en"), "end") << "the application's end ends the session";
}
