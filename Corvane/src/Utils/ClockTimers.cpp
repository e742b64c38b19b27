#include "Engine/Utils/ClockTimers.h"

#include "Engine/Utils/TimeSource.h"

#include <mmsystem.h>

CMultimediaTimer::CMultimediaTimer()
{
    TIMECAPS caps = {};
    if (timeGetDevCaps(&caps, sizeof(caps)) == TIMERR_NOERROR)
        m_uPeriod = caps.wPeriodMin;
    m_uStart = ReadMilliseconds();
}

uint32_t CMultimediaTimer::ReadMilliseconds() const
{
    if (IsTimerTestingMode())
        return GetCurrentMilliseconds();
    timeBeginPeriod(m_uPeriod);
    const uint32_t now = timeGetTime();
    timeEndPeriod(m_uPeriod);
    return now;
}

double CMultimediaTimer::GetTime()
{
    // The signed difference keeps the time right across the 49-day wrap of the counter.
    const int32_t elapsed = static_cast<int32_t>(ReadMilliseconds() - m_uStart);
    return elapsed * 0.001 * m_fSpeed + m_fTimeOffset;
}

void CMultimediaTimer::SetTime(float time)
{
    m_uStart = ReadMilliseconds();
    m_fTimeOffset = time;
}

void CMultimediaTimer::SetSpeed(float speed)
{
    SetTime(static_cast<float>(GetTime()));
    m_fSpeed = speed;
}

CQueryPerformanceTimer::CQueryPerformanceTimer()
{
    LARGE_INTEGER frequency = {};
    QueryCurrentPerformanceFrequency(&frequency);
    m_iFrequency = frequency.QuadPart;
    m_dInverseFrequency = m_iFrequency != 0 ? 1.0 / static_cast<double>(m_iFrequency) : 0.0;
    m_iStart = ReadCounter();
}

int64_t CQueryPerformanceTimer::ReadCounter()
{
    LARGE_INTEGER counter = {};
    QueryCurrentPerformanceCounter(&counter);
    return counter.QuadPart;
}

double CQueryPerformanceTimer::GetTime()
{
    return static_cast<double>(ReadCounter() - m_iStart) * m_dInverseFrequency + m_dTimeOffset;
}

void CQueryPerformanceTimer::SetTime(float time)
{
    m_iStart = ReadCounter();
    m_dTimeOffset = time;
}
