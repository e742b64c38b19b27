/*
 * Keeps an analytics client's session alive over a long run. Start hands over the client, the page
 * name and the clock time of the last hit. After that, KeepAlive does nothing until more than 300
 * seconds have passed; up to 1800 seconds it sends an event, and beyond that a page view, then it
 * restarts the count. After Release, KeepAlive returns at once.
 */
#include "Engine/D3DApplication/StatisticsSession.h"

#include "Engine/Statistics/GoogleAnalytics4.h"
#include "Engine/Utils/ClockTimers.h"

namespace
{
constexpr float kStatisticsKeepAliveSeconds = 300;
constexpr float kStatisticsPageViewSeconds = 1800;
}  // namespace

CStatisticsSession::CStatisticsSession() : m_pStatisticsClock(std::make_unique<CMultimediaTimer>()) {}

CStatisticsSession::~CStatisticsSession() = default;

void CStatisticsSession::Start(std::shared_ptr<GoogleAnalytics4> client, std::string page, float lastHit)
{
    m_pStatistics = std::move(client);
    m_strStatisticsPage = std::move(page);
    m_fLastStatisticsHit = lastHit;
}

void CStatisticsSession::KeepAlive()
{
    if (!m_pStatistics)
        return;
    const float elapsed = static_cast<float>(m_pStatisticsClock->GetTime()) - m_fLastStatisticsHit;
    if (elapsed <= kStatisticsKeepAliveSeconds)
        return;
    // Elapsed 400 s sends the event, and 2000 s sends the page view.
    if (elapsed > kStatisticsPageViewSeconds)
        m_pStatistics->SendPageView(m_strStatisticsPage);
    else
        m_pStatistics->SendEvent("supportSession");
    m_fLastStatisticsHit = static_cast<float>(m_pStatisticsClock->GetTime());
}

void CStatisticsSession::Release()
{
    m_strStatisticsPage.clear();
    m_pStatistics.reset();
    m_pStatisticsClock.reset();
}
