// The global game clock: GetGlobalTimer returns the one clock that the main loop advances once a
// frame. Normally it is a CGlobalRealTimer on the performance counter (or the millisecond clock);
// in testing mode the CGlobalDebugTimer of Engine/Utils/TimerMode.h, which adds a fixed step per
// update. Both are singletons: ResetSingletons (or DestroyGlobalTimers) makes the next call start
// a new clock.
#pragma once

#include "Engine/Utils/Timer.h"
#include "Engine/Utils/TimerMode.h"

#include <cstdint>

// The normal game clock on a Clock (CQueryPerformanceTimer or CMultimediaTimer). Its time is
// advanced only by Update, so every reader between two updates sees the same time and delta.
template <class Clock>
class CGlobalRealTimer : public CTimer
{
public:
    CGlobalRealTimer() { m_dLastClockTime = m_Clock.GetTime(); }

    void SetSpeed(float speed) override { m_dSpeed = speed; }
    double GetSpeed() const override { return m_dSpeed; }

    void Update() override
    {
        if (m_bPaused)
            return;
        const double clockTime = m_Clock.GetTime();
        ++m_uFrameCount;
        m_dFrameDelta = (clockTime - m_dLastClockTime) * m_dSpeed;
        m_dLastClockTime = clockTime;
        m_dTime += m_dFrameDelta;
    }

    double GetTime() override { return m_dTime; }

    void SetTime(float time) override
    {
        m_dTime = time;
        m_dAveragingBase = time;
        m_dFrameDelta = 0;
        m_dLastClockTime = m_Clock.GetTime();
        m_uFrameCount = 0;
        m_dPauseStart = 0;
    }

    double GetFrameDelta() const override { return m_dFrameDelta; }
    void SetFrameDelta(float delta) override { m_dFrameDelta = delta; }

    // The time excludes the paused spans, so the average over the counted frames needs no
    // correction for them.
    double GetAverageFrameTime() const override
    {
        return m_uFrameCount == 0 ? 0.0 : (m_dTime - m_dAveragingBase) / m_uFrameCount;
    }

    void Pause() override
    {
        m_bPaused = true;
        m_dFrameDelta = 0;
        m_dPauseStart = m_Clock.GetTime();
    }

    // The paused span never enters the time: the next update counts from now.
    void Resume() override
    {
        m_bPaused = false;
        m_dLastClockTime = m_Clock.GetTime();
    }

    Clock& GetClock() { return m_Clock; }

private:
    double m_dSpeed = 1;
    double m_dTime = 0;
    double m_dLastClockTime = 0;
    double m_dFrameDelta = 0;
    Clock m_Clock;
    double m_dPauseStart = 0;
    bool m_bPaused = false;
    uint32_t m_uFrameCount = 0;
    double m_dAveragingBase = 0;
};

// The testing-mode clock in testing mode, the normal clock otherwise; each is made on first need.
// Null only once the singletons are closed at process exit.
CTimer* GetGlobalTimer();

// Frees both global clocks; the application object calls it at the end of the run. A later
// GetGlobalTimer makes a new clock.
void DestroyGlobalTimers();
