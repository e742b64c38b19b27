#include "Engine/D3DApplication/FramePacer.h"

#include "Engine/Utils/ClockTimers.h"
#include "Engine/Utils/Log.h"

#include <mmsystem.h>

#include <cmath>

float FrameRateCapForRefreshRate(uint32_t refreshRate)
{
    return refreshRate % 25 == 0 ? 25.0f : 30.0f;
}

CFramePacer::CFramePacer() = default;
CFramePacer::~CFramePacer() = default;

void CFramePacer::ReadTimerResolution()
{
    TIMECAPS caps = {};
    if (timeGetDevCaps(&caps, sizeof(caps)) != TIMERR_NOERROR)
    {
        m_uTimerPeriod = 0;
        return;
    }
    m_uTimerPeriod = caps.wPeriodMin;
    LogPrint(GlobalLog, "Multimedia timer resolution: %u\n", m_uTimerPeriod);
}

void CFramePacer::SleepPrecise(DWORD milliseconds) const
{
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
    ++m_nFramesSinceRateUpdate;
    ++m_nFramesRendered;
    const float now = static_cast<float>(m_pFrameRateClock->GetTime());
    if (now - m_fLastFrameRateUpdate > 1.0f)
    {
        m_fFrameRate = m_nFramesSinceRateUpdate / (now - m_fLastFrameRateUpdate);
        m_fLastFrameRateUpdate = now;
        m_nFramesSinceRateUpdate = 0;
    }
}

bool CFramePacer::TakeFirstFrame()
{
    const bool first = m_bFirstFrame;
    m_bFirstFrame = false;
    return first;
}
