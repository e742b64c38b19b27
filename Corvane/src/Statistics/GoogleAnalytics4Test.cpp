// The statistics client against a loopback HTTPS recorder: the hits of a session in order, each with
// the base query first and then its parameters and the user properties in name order; a server
// whose certificate names another host gets nothing.
#include "Engine/Statistics/GoogleAnalytics4.h"
#include "LogCapture.h"
#include "StatisticsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// Used both as the shown page and as the expected "dl" and "dt" values.
const char kPage[] = "Test_App/Screensaver";

// The names after the base query, which the hit puts in byte order.
std::vector<std::string> HitParameterNames(const RecordedRequest& hit)
{
    std::vector<std::string> names = hit.ParamNames();
    // Drops v, tid, cid, seg, sr and ul. The min keeps a short query from running past its end.
    names.erase(names.begin(), names.begin() + std::min<size_t>(6, names.size()));
    return names;
}

bool HasPrefix(const std::vector<std::string>& names, const std::string& prefix)
{
    // rfind with position 0 matches only at the start, so this is a starts-with test.
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return n.rfind(prefix, 0) == 0; });
}
}  // namespace

TEST(GoogleAnalytics4Test, SessionHitsInOrderWithTheirParametersAndProperties)
{
    CStatisticsFixture statistics;
    // Without the recorder no hit can arrive, and every later check would fail.
    ASSERT_TRUE(statistics.Recorder().IsRunning());
    {
        // firstVisit is true, so only the first hit has "_fv". Session count 3 shows as "sct" on
        // every hit.
        GoogleAnalytics4 client(3, true, "TEST-CLIENT", "https://maker.test");
        client.SetAppName("Test_App");
        client.SetAppVersion("1.2.3.abc");
        client.SetScreenResolution("1280x1024");
        client.SetUserLanguage("de");
        // Set before any hit, so all six hits carry them. "1" is numeric and goes out as "upn.";
        // the empty value checks that empty properties are still sent.
        client.SetUserProperty("screen_count", "1");
        client.SetUserProperty("screen_size", "1280x1024");
        client.SetUserProperty("nothing", "");
        // Each step waits for the hits before it: Wine's TLS layer now and then loses one of
        // several requests that run at once.
        const auto sent = [&](size_t count) { statistics.Recorder().WaitForRequests(count); };
        client.SendTiming(1234);
        sent(1);
        client.SendPageView(kPage);
        // SendPageView posts two hits, so the count jumps from 1 to 3.
        sent(3);
        client.SendEvent("supportSession");
        sent(4);
        client.PostEvent("custom", {{"debug_mode", "0"}, {"label", "a b~-"}, {"count", "42"}});
        sent(5);
    }
    // Four calls give five hits, because SendPageView posts two, and the destructor's "end" makes
    // six. They are sorted by "_s" because arrival order is not fixed.
    const auto hits = SortedByHitNumber(statistics.Recorder().WaitForRequests(6));
    ASSERT_EQ(hits.size(), 6u);

    // The fourth hit is "supportSession", which goes out as page_view.
    const char* const events[] = {"timing", "page_view", "ScreenView", "page_view", "custom", "end"};
    // Taken from the timing hit, which is not a page_view and so carries "sid".
    const std::string sessionId = hits[0].Param("sid");
    for (size_t i = 0; i < hits.size(); ++i)
    {
        const RecordedRequest& hit = hits[i];
        SCOPED_TRACE("hit " + std::to_string(i + 1));
        EXPECT_EQ(hit.Method, "POST");
        EXPECT_EQ(hit.Path.rfind("/g/collect?", 0), 0u) << hit.Path;
        EXPECT_EQ(hit.Body, "");
        EXPECT_EQ(hit.Param("en"), events[i]);
        EXPECT_EQ(hit.Param("_s"), std::to_string(i + 1));
        EXPECT_EQ(hit.Param("sct"), "3");
        // sr and ul follow the base right away because their setters append to it. The tid is the
        // registry module's default measurement id.
        const std::vector<std::pair<std::string, std::string>> base = {
            {"v", "2"}, {"tid", "G-HP4WNV5173"}, {"cid", "TEST-CLIENT"}, {"seg", "1"}, {"sr", "1280x1024"}, {"ul", "de"}};
        ASSERT_GE(hit.Query.size(), base.size());
        const std::vector<std::pair<std::string, std::string>> start(hit.Query.begin(), hit.Query.begin() + 6);
        EXPECT_EQ(start, base);
        const std::vector<std::string> names = HitParameterNames(hit);
        // Holds because the hit's pairs come from a sorted map.
        EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << hit.Path;
        EXPECT_EQ(hit.Param("up.app_name"), "Test_App");
        EXPECT_EQ(hit.Param("up.app_version"), "1.2.3.abc");
        EXPECT_EQ(hit.Param("upn.screen_count"), "1");
        EXPECT_EQ(hit.Param("up.screen_size"), "1280x1024");
        EXPECT_TRUE(hit.Has("up.nothing"));
        EXPECT_EQ(hit.Has("_fv"), i == 0);
        EXPECT_EQ(hit.Has("_ss"), i == 0);
        // The timing hit comes before any page view, so it has no page. Every later hit keeps the
        // last one.
        EXPECT_EQ(hit.Has("dl"), i > 0);
        if (i > 0)
        {
            EXPECT_EQ(hit.Param("dl"), kPage);
            EXPECT_EQ(hit.Param("dt"), kPage);
        }
        const bool pageView = hit.Param("en") == "page_view";
        // page_view hits drop their parameters, session id and engagement time included.
        EXPECT_EQ(hit.Has("sid"), !pageView);
        EXPECT_EQ(hit.Has("_et"), !pageView);
        EXPECT_FALSE(pageView && (HasPrefix(names, "ep.") || HasPrefix(names, "epn.")));
        if (!pageView)
        {
            EXPECT_EQ(hit.Param("sid"), sessionId);
            EXPECT_FALSE(hit.Param("_et").empty());
        }
        EXPECT_EQ(hit.Header("Origin"), "https://maker.test");
        EXPECT_EQ(hit.Header("Content-Type"), "text/plain; charset=utf-8");
        EXPECT_EQ(hit.Header("sec-fetch-mode"), "no-cors");
        EXPECT_FALSE(hit.Header("User-Agent").empty());
        EXPECT_EQ(hit.Header("Referer"), "Application");
    }
    EXPECT_EQ(hits[0].Param("_fv"), "1");
    EXPECT_EQ(hits[0].Param("_ss"), "1");
    // "1234" is all digits, so it goes out with the numeric prefix.
    EXPECT_EQ(hits[0].Param("epn.value"), "1234");
    // hits[2] is "ScreenView", which sends the page parameters as custom ones.
    EXPECT_EQ(hits[2].Param("ep.page_location"), kPage);
    EXPECT_EQ(hits[2].Param("ep.page_title"), kPage);
    // The value "0" passed in still comes out as "1".
    EXPECT_EQ(hits[4].Param("_dbg"), "1");
    EXPECT_EQ(hits[4].Param("epn.count"), "42");
    EXPECT_EQ(hits[4].Param("ep.label"), "a b~-");
    // Checks the raw path: the space is escaped to "%20" while "~" and "-" stay. The "&" on both
    // sides shows a whole pair, followed by "epn.count" in sorted order.
    EXPECT_NE(hits[4].Path.find("&ep.label=a%20b~-&"), std::string::npos) << hits[4].Path;
}

// The ids come from the registry: each arrives as the one parameter it is, whatever it holds, and a
// measurement id with a line break is not used.
TEST(GoogleAnalytics4Test, IdsFromTheRegistryArriveAsOneParameterEach)
{
    const struct
    {
        const char* name;
        const char* measurementId;
        const char* clientId;
        const char* language;
        const char* expectedTid;
        bool logged;
    } cases[] = {
        {"the maker's measurement id", "TESTID1", "TEST-CLIENT", "en", "G-TESTID1", false},
        {"ids with query characters", "A&cid=X", "B#C D&tid=Y", "de&tid=Z", "G-A&cid=X", false},
        {"a measurement id with a line break", "ID\r\nX-Extra: 1", "TEST-CLIENT", "en", "G-HP4WNV5173", true},
    };
    for (const auto& c : cases)
    {
        CStatisticsFixture statistics;
        // Must be set before the client is built, because the constructor reads the id.
        CStatisticsFixture::SetMakerValue("StatisticsMeasurementId", c.measurementId);
        const CLogCapture log;
        {
            GoogleAnalytics4 client(1, false, c.clientId, "https://maker.test");
            client.SetUserLanguage(c.language);
            client.SendEvent("first");
            // The end hit waits for this one (see above).
            statistics.Recorder().WaitForRequests(1);
        }
        // Cleared again so later cases and tests see no stored id.
        CStatisticsFixture::SetMakerValue("StatisticsMeasurementId", std::nullopt);
        // Two hits are expected: "first" and the destructor's "end". The checks use the first one.
        const auto hits = statistics.Recorder().WaitForRequests(2);
        ASSERT_FALSE(hits.empty()) << c.name;
        const std::vector<std::string> names = hits[0].ParamNames();
        EXPECT_EQ(std::count(names.begin(), names.end(), "tid"), 1) << c.name << ": " << hits[0].Path;
        EXPECT_EQ(std::count(names.begin(), names.end(), "cid"), 1) << c.name << ": " << hits[0].Path;
        EXPECT_EQ(hits[0].Param("tid"), c.expectedTid) << c.name;
        EXPECT_EQ(hits[0].Param("cid"), c.clientId) << c.name;
        EXPECT_EQ(std::count(names.begin(), names.end(), "ul"), 1) << c.name << ": " << hits[0].Path;
        EXPECT_EQ(hits[0].Param("ul"), c.language) << c.name;
        const char refused[] =
            "Statistics value \"StatisticsMeasurementId\" holds a line break: it counts as not set\n";
        // Only the line-break case writes the refusal to the log.
        EXPECT_EQ(log.Contains(refused), c.logged) << c.name;
    }
}

TEST(GoogleAnalytics4Test, ServerWhoseCertificateNamesAnotherHostGetsNothing)
{
    // The recorder's certificate names "elsewhere.invalid", not the host the client connects to.
    CStatisticsFixture statistics("elsewhere.invalid");
    ASSERT_TRUE(statistics.Recorder().IsRunning());
    {
        GoogleAnalytics4 client(1, false, "TEST-CLIENT", "https://maker.test");
        client.SendPageView(kPage);
    }
    // Waits for one request with a limit of 3000 and expects none, so neither the page hits nor
    // the end hit got through.
    EXPECT_TRUE(statistics.Recorder().WaitForRequests(1, 3000).empty());
}

TEST(UrlEncodeTest, UnreservedBytesPassOthersAreEscaped)
{
    // "%" itself is escaped, "+" is not kept, each byte of a UTF-8 letter is escaped alone, and
    // empty stays empty.
    const std::pair<std::string, std::string> cases[] = {
        {"Abc-09._~", "Abc-09._~"},
        {"a b", "a%20b"},
        {"/?&=+%", "%2F%3F%26%3D%2B%25"},
        {"\xC3\xA4", "%C3%A4"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(UrlEncode(text), expected) << text;
}
