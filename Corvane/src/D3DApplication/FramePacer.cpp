/*
 * Paces and measures frames. IsFrameDue holds frames to the capped rate on a lazily created
 * multimedia timer. CountFrame reads a second timer and feeds span-based rate measurement, which
 * GetFrameRateSummary reports as average, lowest and highest over closed spans. FollowRefreshRate
 * sets the cap from the display refresh rate, and ReadTimerResolution supplies the period that
 * SleepPrecise requests.
 */
#include "Engine/D3DApplication/FramePacer.h"

#include "Engine/Utils/ClockTimers.h"
#include "Engine/Utils/Log.h"

#include <mmsystem.h>

#include <cmath>

float FrameRateCapForRefreshRate(uint32_t refreshRate)
{
    // A rate divisible by 25 gets 25, any other rate gets 30: 50, 75 and 100 Hz give 25, while 60
    // and 144 Hz give 30.
    return refreshRate % 25 == 0 ? 25.0f : 30.0f;
}

CFramePacer::CFramePacer() = default;
CFramePacer::~CFramePacer() = default;

void CFramePacer::ReadTimerResolution()
{
    TIMECAPS caps = {};
    if (timeGetDevCaps(&caps, sizeof(caps)) != TIMERR_NOERROR)
    {
        // On failure the stored period is 0 and nothing is logged.
        m_uTimerPeriod = 0;
        return;
    }
    m_uTimerPeriod = caps.wPeriodMin;
    LogPrint(GlobalLog, "Multimedia timer resolution: %u\n", m_uTimerPeriod);
}

void CFramePacer::SleepPrecise(DWORD milliseconds) const
{
    // The raised timer resolution brackets only this one Sleep and is released right after it.
    timeBeginPeriod(m_uTimerPeriod);
    Sleep(milliseconds);
    timeEndPeriod(m_uTimerPeriod);
}

void CFramePacer::FollowRefreshRate(uint32_t refreshRate)
{
    m_fDefaultFrameRate = FrameRateCapForRefreshRate(refreshRate);
    m_fMaxFrameRate = m_fDefaultFrameRate;
    m_fRefreshRate = static_cast<float>(refreshRate);
}

bool CFramePacer::IsFrameDue()
{
    if (!m_pFrameClock)
        m_pFrameClock = std::make_unique<CMultimediaTimer>();
    const float elapsed = static_cast<float>(m_pFrameClock->GetTime());
    // With a cap of 30, the interval is about 0.0333 s; an elapsed time of 0.05 s makes the frame
    // due and sets the clock to about 0.0167 s.
    const float interval = 1.0f / m_fMaxFrameRate;
    if (elapsed < interval)
        return false;
    // Carrying the remainder keeps frames on a fixed grid: a late frame does not delay the next.
    m_pFrameClock->SetTime(std::fmod(elapsed, interval));
    return true;
}

void CFramePacer::CountFrame()
{
    if (!m_pFrameRateClock)
        m_pFrameRateClock = std::make_unique<CMultimediaTimer>();
    CountFrameAt(static_cast<float>(m_pFrameRateClock->GetTime()));
}

// The first frame opens the first span; a span closes with the first frame more than a second after
// its start and holds the frames after its start up to that one.
void CFramePacer::CountFrameAt(float now)
{
    // Every call is counted, the span-opening frame included, so GetFramesRendered equals the
    // number of calls.
    ++m_nFramesRendered;
    if (!m_bRateSpanStarted)
    {
        m_bRateSpanStarted = true;
        m_fLastFrameRateUpdate = now;
        return;
    }
    ++m_nFramesSinceRateUpdate;
    const float span = now - m_fLastFrameRateUpdate;
    if (span <= 1.0f)
        return;
    // Frames at 0, 0.05 s and so on up to 1.0 s, then one at 1.1 s, give 21 frames after the
    // opener in 1.1 s, which is about 19.09 a second.
    m_fFrameRate = m_nFramesSinceRateUpdate / span;
    const bool first = m_nMeasuredFrames == 0;
    if (first || m_fFrameRate < m_fLowestFrameRate)
        m_fLowestFrameRate = m_fFrameRate;
    if (first || m_fFrameRate > m_fHighestFrameRate)
        m_fHighestFrameRate = m_fFrameRate;
    // Totals sum over closed spans, so the average is total frames over total seconds, weighted by
    // span length; 2 s at 20/s followed by about 2 s at 30/s averages about 23.5.
    m_nMeasuredFrames += m_nFramesSinceRateUpdate;
    m_dMeasuredSeconds += span;
    m_fLastFrameRateUpdate = now;
    m_nFramesSinceRateUpdate = 0;
}

FrameRateSummary CFramePacer::GetFrameRateSummary() const
{
    FrameRateSummary summary;
    // Until a span closes, the summary stays default with measured false.
    if (m_nMeasuredFrames == 0 || m_dMeasuredSeconds <= 0.0)
        return summary;
    summary.measured = true;
    summary.average = static_cast<float>(static_cast<double>(m_nMeasuredFrames) / m_dMeasuredSeconds);
    summary.lowest = m_fLowestFrameRate;
    summary.highest = m_fHighestFrameRate;
    return summary;
}

// True on the first call only; every later call returns false.
bool CFramePacer::TakeFirstFrame()
{
    const bool first = m_bFirstFrame;
    m_bFirstFrame = false;
    return first;
}
