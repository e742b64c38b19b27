// The real settings program's statistics: one page view "Pondwick/Settings" each time its dialog
// opens, under one client id made by the first run, one more session each run; nothing at all while
// the statistics are switched off, and the dialog opens all the same.
#include "ProgramSupport.h"
#include "StatisticsFixture.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
const char kDialogTitle[] = "Pondwick 3D Screensaver 2.1 Configuration";

std::vector<RecordedRequest> OfSession(const std::vector<RecordedRequest>& hits, const std::string& session)
{
    std::vector<RecordedRequest> found;
    for (const RecordedRequest& hit : hits)
        if (hit.Param("sct") == session)
            found.push_back(hit);
    return found;
}
class SettingsUsageProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_strSaver = FullPath(m_Folder.GetPath()) + "\\Pondwick 3D Screensaver.scr";
        ASSERT_TRUE(CopyProgram(GetSettingsProgramPath(), m_strSaver));
        ASSERT_TRUE(m_Statistics.Recorder().IsRunning());
    }

    // Opens the dialog, waits for the hits of that session ("sct") that its opening sends, then
    // cancels it. Every hit so far comes back, an earlier run's late "end" among them.
    std::vector<RecordedRequest> OpenAndCancel(const std::string& session, size_t expectedHits)
    {
        CProgramRun run(m_strSaver, " /c", FullPath(m_Folder.GetPath()));
        const HWND dialog = run.FindWindow(kDialogTitle);
        EXPECT_NE(dialog, nullptr);
        const DWORD timeout = expectedHits ? 15000 : 2000;
        std::vector<RecordedRequest> hits = m_Statistics.Recorder().GetRequests();
        for (DWORD waited = 0; OfSession(hits, session).size() < std::max<size_t>(expectedHits, 1) && waited < timeout;
             waited += 100)
        {
            Sleep(100);
            hits = m_Statistics.Recorder().GetRequests();
        }
        if (dialog)
            ClickButton(dialog, IDCANCEL);
        EXPECT_EQ(run.Wait(), 0);
        return SortedByHitNumber(hits);
    }

    CCleanProductRegistry m_Registry;
    CTestFolder m_Folder{"UsageRuns"};
    CStatisticsFixture m_Statistics;
    std::string m_strSaver;
};

}  // namespace

TEST_F(SettingsUsageProgramTest, OnePageViewEachOpeningUnderOneClientIdAndTheNextSession)
{
    CStatisticsFixture::SetMakerValue("ClientGuid", std::nullopt);
    CStatisticsFixture::SetMakerValue("SessionCount", "4");

    const auto first = OfSession(OpenAndCancel("5", 2), "5");
    ASSERT_GE(first.size(), 2u);
    const auto clientId = CStatisticsFixture::ReadMakerValue("ClientGuid");
    ASSERT_TRUE(clientId.has_value());
    EXPECT_EQ(first[0].Param("en"), "page_view");
    EXPECT_EQ(first[0].Param("dl"), "Pondwick/Settings");
    EXPECT_EQ(first[0].Param("cid"), *clientId);
    EXPECT_EQ(first[0].Param("_fv"), "1");
    EXPECT_EQ(first[0].Param("up.app_name"), "Pondwick");
    EXPECT_EQ(first[1].Param("en"), "ScreenView");

    const auto all = OpenAndCancel("6", 2);
    const auto second = OfSession(all, "6");
    ASSERT_GE(second.size(), 2u);
    EXPECT_EQ(second[0].Param("en"), "page_view");
    EXPECT_EQ(second[0].Param("cid"), *clientId);
    EXPECT_FALSE(second[0].Has("_fv"));
    EXPECT_EQ(CStatisticsFixture::ReadMakerValue("ClientGuid"), clientId);
    EXPECT_EQ(CStatisticsFixture::ReadMakerValue("SessionCount"), "6");
    size_t pageViews = 0;
    for (const RecordedRequest& hit : all)
        pageViews += hit.Param("en") == "page_view" ? 1 : 0;
    EXPECT_EQ(pageViews, 2u) << "one page view an opening";
}

TEST_F(SettingsUsageProgramTest, SwitchedOffTheDialogOpensAndNothingIsSent)
{
    CStatisticsFixture::SetMakerValue("SessionCount", "4");
    CStatisticsFixture::SetMakerValue("DisableAnalytics", "1");
    EXPECT_TRUE(OpenAndCancel("5", 0).empty());
    EXPECT_EQ(CStatisticsFixture::ReadMakerValue("SessionCount"), "4");
}
