// Switches the engine's clocks to testing mode for the life of the object: the global clock then
// moves only when a test sets or steps it, so timed behaviour is checked without waiting.
#pragma once

#include "Engine/Utils/GlobalTimer.h"
#include "Engine/Utils/TimeSource.h"

class CTestingClock
{
public:
    explicit CTestingClock(double startTime = 0.0)
    {
        m_iSavedMode = TimerMode;
        TimerMode = kTimerModeTesting;
        GetGlobalTimer()->SetSpeed(0.01f);
        SetTime(startTime);
    }
    ~CTestingClock() { TimerMode = m_iSavedMode; }
    CTestingClock(const CTestingClock&) = delete;
    CTestingClock& operator=(const CTestingClock&) = delete;

    CTimer& Timer() { return *GetGlobalTimer(); }
    void SetTime(double time) { Timer().SetTime(static_cast<float>(time)); }

private:
    int32_t m_iSavedMode;
};
