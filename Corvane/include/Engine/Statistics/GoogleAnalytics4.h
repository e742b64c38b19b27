// The usage-statistics client of both programs: one HTTPS POST a hit, in the web measurement
// protocol of Google Analytics 4, sent to "/g/collect?" with every value in the query and an empty
// body. It numbers the hits of a session, measures the time between them and attaches the user
// properties to each. It sends through the asynchronous HTTP client and never waits for an answer;
// its destruction sends the event "end". Main thread only.
//   auto statistics = std::make_shared<GoogleAnalytics4>(IncrementSessionCount(), created, clientId, origin);
//   statistics->SetAppName(appName);
//   statistics->SendPageView(appName + "/Settings");
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class CWinInetClient;

class GoogleAnalytics4
{
public:
    using Parameters = std::map<std::string, std::string>;

    // The server and measurement id come from the maker's values (StatisticsRegistry.h); origin is
    // the maker's website, sent as the hits' "Origin" header (none when empty).
    GoogleAnalytics4(int sessionCount, bool firstVisit, const std::string& clientId, std::string origin);
    virtual ~GoogleAnalytics4();
    GoogleAnalytics4(const GoogleAnalytics4&) = delete;
    GoogleAnalytics4& operator=(const GoogleAnalytics4&) = delete;

    void SetAppName(const std::string& name);
    void SetAppVersion(const std::string& version);
    // Both go into the query of every later hit ("sr", "ul").
    void SetScreenResolution(const std::string& resolution);
    void SetUserLanguage(const std::string& language);
    void SetUserProperty(const std::string& name, const std::string& value);

    std::string GetUserAgent() const;
    void BuildRequestHeaders();

    // One hit of the named event with its parameters.
    void PostEvent(const std::string& eventName, Parameters parameters);
    // "supportSession" keeps the session alive: it goes out as a "page_view" without parameters.
    void SendEvent(const std::string& eventName);
    // A "page_view" of the page, then a "ScreenView" of it.
    void SendPageView(const std::string& page);
    void SendTiming(uint32_t milliseconds);
    void Post(const std::string& path);
    // Appends the pending extra query to the text and forgets it.
    void AppendPendingQuery(std::string& text);

private:
    std::unique_ptr<CWinInetClient> m_pHttp;
    std::string m_strClientId;
    std::string m_strOrigin;
    std::string m_strBaseQuery;
    std::string m_strScreenResolution;
    std::string m_strUserLanguage;
    std::string m_strAppVersion;
    std::string m_strAppName = "undefined";
    std::string m_strPendingQuery;
    uint32_t m_uLastHitTick = 0;
    std::string m_strCurrentPage;
    int m_iSessionCount = 0;
    int m_iSessionId = 0;
    int m_iHitCount = 0;
    bool m_bFirstVisit = false;
    std::map<std::string, std::string> m_UserProperties;
};

// The client of this installation's id for the next session, with the maker's website as its
// origin; null when no id can be had (the program then runs without statistics).
std::shared_ptr<GoogleAnalytics4> CreateStatisticsClient(const std::string& origin);

// Letters, digits and "-._~" pass; every other byte becomes "%" and two upper-case hex digits.
std::string UrlEncode(const std::string& text);
