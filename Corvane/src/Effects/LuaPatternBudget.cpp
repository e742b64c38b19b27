/*
 * Keeps the step count and the clock deadline that pattern functions draw on. The inline Spend
 * handles the common case and falls back to SpendAndReadClock when the steps reach the next clock
 * reading or run out.
 */
#include "LuaPatternBudget.h"

void CLuaPatternBudget::Restart(uint64_t steps, Clock::time_point deadline)
{
    m_uStepsLeft = steps;
    m_uStepsToClockReading = kStepsBetweenClockReadings;
    m_Deadline = deadline;
    m_eBoundHit = EBound::None;
}

bool CLuaPatternBudget::SpendAndReadClock(uint64_t steps)
{
    if (m_eBoundHit != EBound::None)
        return false;
    if (steps > m_uStepsLeft)
        return Hit(EBound::Steps);
    m_uStepsLeft -= steps;
    // For example, with 10 steps left before a reading, spending 10 resets the count to 65536 and
    // checks the deadline.
    if (steps < m_uStepsToClockReading)
    {
        m_uStepsToClockReading -= steps;
        return true;
    }
    m_uStepsToClockReading = kStepsBetweenClockReadings;
    return IsPastDeadline() ? Hit(EBound::Time) : true;
}

bool CLuaPatternBudget::Hit(EBound bound)
{
    m_eBoundHit = bound;
    // Nothing is left, so the inline path never answers true again.
    m_uStepsLeft = 0;
    m_uStepsToClockReading = 0;
    return false;
}
