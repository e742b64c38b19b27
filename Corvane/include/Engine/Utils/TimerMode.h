// The testing mode of the engine's clocks: the switch, and the testing-mode game clock that every
// clock reading is derived from while it is on, so that a run repeats frame by frame.
#pragma once

#include "Engine/Utils/Singleton.h"
#include "Engine/Utils/Timer.h"

#include <cstdint>

constexpr int32_t kTimerModeNormal = 0;
constexpr int32_t kTimerModeTesting = 1;

// Switched to testing by the application object before its first GetGlobalTimer call.
extern int32_t TimerMode;

inline bool IsTimerTestingMode() { return TimerMode == kTimerModeTesting; }

// The testing-mode game clock: every update adds the step, whatever the real time. GetGlobalTimer
// returns it in testing mode. A frame delta set by hand holds until the next update, as on the
// normal clock, so that work done in steps of a set length inside one frame takes the same time in
// both modes.
class CGlobalDebugTimer : public CTimer, public singleton<CGlobalDebugTimer>
{
public:
    // Sets the step.
    void SetSpeed(float step) override { m_dStep = step; }
    void Update() override
    {
        m_dTime += m_dStep;
        m_bDeltaSet = false;
    }
    double GetTime() override { return m_dTime; }
    void SetTime(float time) override { m_dTime = time; }
    double GetFrameDelta() const override { return m_bDeltaSet ? m_dSetDelta : m_dStep; }
    void SetFrameDelta(float delta) override
    {
        m_dSetDelta = delta;
        m_bDeltaSet = true;
    }

private:
    double m_dStep = 0.01f;
    double m_dTime = 0;
    double m_dSetDelta = 0;
    bool m_bDeltaSet = false;
};
