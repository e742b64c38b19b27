// The two system clocks a game clock can run on: the multimedia millisecond clock and the
// performance counter. Both read the testing-mode clock when TimerMode asks for it.
#pragma once

#include "Engine/Utils/Timer.h"

#include <cstdint>

// A millisecond clock (timeGetTime) with a speed of its own.
class CMultimediaTimer : public CTimer
{
public:
    CMultimediaTimer();

    void SetSpeed(float speed) override;
    double GetTime() override;
    void SetTime(float time) override;

private:
    uint32_t ReadMilliseconds() const;

    uint32_t m_uLastReading = 0;
    // Milliseconds since the start or the last SetTime, summed over the readings.
    int64_t m_iElapsed = 0;
    // The timer device's minimum period; the resolution is raised to it only around each reading.
    uint32_t m_uPeriod = 0;
    float m_fTimeOffset = 0;
    float m_fSpeed = 1;
};

// A performance-counter clock; it has no speed.
class CQueryPerformanceTimer : public CTimer
{
public:
    CQueryPerformanceTimer();

    double GetTime() override;
    void SetTime(float time) override;

private:
    static int64_t ReadCounter();

    int64_t m_iStart = 0;
    int64_t m_iFrequency = 0;
    double m_dInverseFrequency = 0;
    double m_dTimeOffset = 0;
};
