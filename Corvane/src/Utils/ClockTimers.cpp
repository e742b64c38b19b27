/*
 * Two clocks that give the seconds since construction or the last SetTime, plus an offset. The
 * multimedia clock adds up millisecond steps and scales the sum by a speed; in testing mode the
 * steps come from GetCurrentMilliseconds, otherwise from timeGetTime. The performance clock
 * divides the counter ticks since a start count by the counter frequency.
 */
#include "Engine/Utils/ClockTimers.h"

#include "Engine/Utils/TimeSource.h"

#include <mmsystem.h>

CMultimediaTimer::CMultimediaTimer()
{
    TIMECAPS caps = {};
    if (timeGetDevCaps(&caps, sizeof(caps)) == TIMERR_NOERROR)
        m_uPeriod = caps.wPeriodMin;
    m_uLastReading = ReadMilliseconds();
}

uint32_t CMultimediaTimer::ReadMilliseconds() const
{
    if (IsTimerTestingMode())
        return GetCurrentMilliseconds();
    // The finer period is held only around the read, and each timeBeginPeriod needs its matching
    // timeEndPeriod.
    timeBeginPeriod(m_uPeriod);
    const uint32_t now = timeGetTime();
    timeEndPeriod(m_uPeriod);
    return now;
}

double CMultimediaTimer::GetTime()
{
    // The counter wraps every 49.7 days: the unsigned step since the last reading stays right across
    // a wrap, and the sum of the steps keeps counting past it (a program may run for months).
    const uint32_t now = ReadMilliseconds();
    // A reading of 4294967000 followed by one of 204 gives a step of 500.
    m_iElapsed += static_cast<uint32_t>(now - m_uLastReading);
    m_uLastReading = now;
    return static_cast<double>(m_iElapsed) * 0.001 * m_fSpeed + m_fTimeOffset;
}

void CMultimediaTimer::SetTime(float time)
{
    m_uLastReading = ReadMilliseconds();
    m_iElapsed = 0;
    m_fTimeOffset = time;
}

void CMultimediaTimer::SetSpeed(float speed)
{
    // The time so far goes into the offset first, so only time after this call runs at the new
    // speed.
    SetTime(static_cast<float>(GetTime()));
    m_fSpeed = speed;
}

CQueryPerformanceTimer::CQueryPerformanceTimer()
{
    LARGE_INTEGER frequency = {};
    QueryCurrentPerformanceFrequency(&frequency);
    m_iFrequency = frequency.QuadPart;
    // With a zero frequency, the clock stays at its offset.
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
