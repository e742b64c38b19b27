// The work the string library's pattern functions may still do for the running Lua chunk: a count
// of steps (one step is about one byte compared, read or written, or one pattern item tried) and
// the chunk's deadline, which is looked at every so many steps, since inside one library call no
// instruction hook runs. Every pattern function of the chunk draws on the one budget.
//
//   CLuaPatternBudget budget;
//   budget.Restart(kMaxLuaPatternSteps, Clock::now() + std::chrono::seconds(1));
//   if (!budget.Spend(bytesCompared)) Fail(budget.GetBoundHit());
#pragma once

#include <chrono>
#include <cstdint>

class CLuaPatternBudget
{
public:
    using Clock = std::chrono::steady_clock;

    enum class EBound
    {
        None,
        Steps,
        Time,
    };

    // Often enough that the dearest steps overrun the deadline by a few milliseconds at most,
    // rarely enough that reading the clock costs nothing measurable.
    static constexpr uint64_t kStepsBetweenClockReadings = 1 << 16;

    void Restart(uint64_t steps, Clock::time_point deadline);

    // Takes the steps for work about to be done: false, with the bound that was hit, when the steps
    // are spent or the deadline has passed; from then on every call answers false.
    bool Spend(uint64_t steps)
    {
        if (steps < m_uStepsToClockReading && steps <= m_uStepsLeft)
        {
            m_uStepsToClockReading -= steps;
            m_uStepsLeft -= steps;
            return true;
        }
        return SpendAndReadClock(steps);
    }

    EBound GetBoundHit() const { return m_eBoundHit; }
    uint64_t GetStepsLeft() const { return m_uStepsLeft; }
    bool IsPastDeadline() const { return Clock::now() > m_Deadline; }

private:
    bool SpendAndReadClock(uint64_t steps);
    bool Hit(EBound bound);

    uint64_t m_uStepsLeft = 0;
    uint64_t m_uStepsToClockReading = 0;
    Clock::time_point m_Deadline;
    EBound m_eBoundHit = EBound::None;
};
