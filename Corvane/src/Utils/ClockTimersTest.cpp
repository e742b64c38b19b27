/*
 * Runs the same start and SetTime checks on both clocks. It then checks speed changes, the
 * millisecond wrap and month-long runs on the multimedia clock, and that the performance clock has
 * no speed. Each test makes its CTestingClock before the timer, so the timer's first reading is
 * the clock's time.
 */
#include "Engine/Utils/ClockTimers.h"

#include "TestingClock.h"

#include <gtest/gtest.h>

#include <vector>


namespace
{
template <class Clock>
class ClockTimerTest : public ::testing::Test
{
};
using ClockTypes = ::testing::Types<CMultimediaTimer, CQueryPerformanceTimer>;
TYPED_TEST_SUITE(ClockTimerTest, ClockTypes);
}  // namespace

TYPED_TEST(ClockTimerTest, CountsFromConstructionAndFromSetTime)
{
    CTestingClock clock(10.0);
    TypeParam timer;
    EXPECT_NEAR(0.0, timer.GetTime(), 1e-9);
    clock.SetTime(10.5);
    // Half a second has passed since construction: 10.5 - 10.0.
    EXPECT_NEAR(0.5, timer.GetTime(), 1e-6);
    timer.SetTime(5.0f);
    clock.SetTime(11.0);
    // The offset 5.0 plus the 0.5 s that passed since SetTime.
    EXPECT_NEAR(5.5, timer.GetTime(), 1e-6);
}

TEST(MultimediaTimer, SpeedChangeKeepsTheTimeSoFar)
{
    CTestingClock clock(10.0);
    CMultimediaTimer timer;
    clock.SetTime(11.0);
    timer.SetSpeed(2.0f);
    clock.SetTime(11.5);
    // One second at speed 1, then 0.5 s at speed 2, gives 1 + 1 = 2.
    EXPECT_NEAR(2.0, timer.GetTime(), 1e-6);
}

TEST(MultimediaTimer, MillisecondCounterWrapKeepsCounting)
{
    // 4294967.0 s is just below the 32-bit millisecond wrap, 4294967.5 s just past it.
    CTestingClock clock(4294967.0);
    CMultimediaTimer timer;
    clock.SetTime(4294967.5);
    EXPECT_NEAR(0.5, timer.GetTime(), 1e-6);
}

// A signed 32-bit count of milliseconds turns negative after 24.8 days, and the counter itself wraps
// after 49.7: a screensaver or wallpaper left running keeps its clocks going past both.
TEST(MultimediaTimer, KeepsCountingForMonths)
{
    constexpr double kDay = 86400.0;
    const struct
    {
        const char* name;
        std::vector<double> readings;
        double expected;
    } cases[] = {
        {"one reading 25 days on", {25 * kDay}, 25 * kDay},
        {"a reading every 20 days for 60 days", {20 * kDay, 40 * kDay, 60 * kDay}, 60 * kDay},
    };
    // 25 days is 2,160,000,000 ms, past the signed 32-bit limit. 60 days passes 2^32 ms, but each
    // 20-day step stays below it.
    for (const auto& c : cases)
    {
        CTestingClock clock(10.0);
        CMultimediaTimer timer;
        double time = 0;
        for (const double reading : c.readings)
        {
            clock.SetTime(10.0 + reading);
            time = timer.GetTime();
        }
        EXPECT_NEAR(c.expected, time, 1e-3) << c.name;
    }
}

TEST(QueryPerformanceTimer, HasNoSpeed)
{
    CTestingClock clock(1.0);
    CQueryPerformanceTimer timer;
    timer.SetSpeed(3.0f);
    // SetSpeed changes nothing here: GetSpeed reads 0 and time runs at one second per second.
    EXPECT_EQ(0.0, timer.GetSpeed());
    clock.SetTime(2.0);
    EXPECT_NEAR(1.0, timer.GetTime(), 1e-6);
}
