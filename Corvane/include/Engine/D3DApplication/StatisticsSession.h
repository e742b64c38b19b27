// The usage-statistics session of the main loop: once the shell's StartUsageStatistics has given it
// a client and the page of the mode, each idle pass keeps the session alive, with the event
// "supportSession" after 5 minutes without a hit and a new page view after half an hour. Without a
// client (statistics switched off) nothing is sent.
#pragma once

#include <memory>
#include <string>
#include <utility>

class CMultimediaTimer;
class GoogleAnalytics4;

class CStatisticsSession
{
public:
    CStatisticsSession();
    ~CStatisticsSession();
    CStatisticsSession(const CStatisticsSession&) = delete;
    CStatisticsSession& operator=(const CStatisticsSession&) = delete;

    // The maker's website, which the hits name as their origin; empty until the product gives it.
    void SetWebsite(std::string website) { m_strWebsite = std::move(website); }
    const std::string& GetWebsite() const { return m_strWebsite; }
    // The client (null for none), the page text of the mode and the clock time of the last hit.
    void Start(std::shared_ptr<GoogleAnalytics4> client, std::string page, float lastHit);
    void KeepAlive();

    GoogleAnalytics4* GetClient() const { return m_pStatistics.get(); }
    const std::string& GetPage() const { return m_strStatisticsPage; }
    float GetLastHit() const { return m_fLastStatisticsHit; }
    // The session's clock; the first frame starts it at 0.
    CMultimediaTimer& Clock() { return *m_pStatisticsClock; }
    // The page, the client and the clock, in this order.
    void Release();

private:
    std::string m_strWebsite;
    std::shared_ptr<GoogleAnalytics4> m_pStatistics;
    float m_fLastStatisticsHit = 0;
    std::string m_strStatisticsPage;
    std::unique_ptr<CMultimediaTimer> m_pStatisticsClock;
};
