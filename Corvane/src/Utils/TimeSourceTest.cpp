/*
 * Checks the testing-mode answers of the time functions. A CTestingClock sets the global time, and
 * each expectation is computed from the fixed start moment plus that time. The checks cover
 * calendar fields, both counters, the millisecond clock and Unix time.
 */
#include "Engine/Utils/TimeSource.h"

#include "TestingClock.h"

#include <gtest/gtest.h>

TEST(TimeSource, TestingModeLocalTimeFollowsTheGlobalTime)
{
    // Each case is a global time in seconds and the fields expected after adding it to the start;
    // e.g. 3660 s moves 01:35:25 to 02:36:25.
    const struct
    {
        double globalTime;
        WORD day, dayOfWeek, hour, minute, second, milliseconds;
    } cases[] = {
        {0.0, 1, 1, 1, 35, 25, 0},
        {0.5, 1, 1, 1, 35, 25, 500},
        {3600.0 + 60.0, 1, 1, 2, 36, 25, 0},
        {86400.0, 2, 2, 1, 35, 25, 0},
    };
    for (const auto& c : cases)
    {
        CTestingClock clock(c.globalTime);
        SYSTEMTIME time = {};
        GetCurrentLocalTime(&time);
        EXPECT_EQ(2022, time.wYear) << c.globalTime;
        EXPECT_EQ(8, time.wMonth) << c.globalTime;
        EXPECT_EQ(c.day, time.wDay) << c.globalTime;
        EXPECT_EQ(c.dayOfWeek, time.wDayOfWeek) << c.globalTime;
        EXPECT_EQ(c.hour, time.wHour) << c.globalTime;
        EXPECT_EQ(c.minute, time.wMinute) << c.globalTime;
        EXPECT_EQ(c.second, time.wSecond) << c.globalTime;
        EXPECT_EQ(c.milliseconds, time.wMilliseconds) << c.globalTime;
    }
}

TEST(TimeSource, TestingModeCountersAreGlobalMilliseconds)
{
    CTestingClock clock(12.3456);
    LARGE_INTEGER value = {};
    EXPECT_TRUE(QueryCurrentPerformanceFrequency(&value));
    EXPECT_EQ(1000, value.QuadPart);
    EXPECT_TRUE(QueryCurrentPerformanceCounter(&value));
    // 12.3456 s × 1000 = 12345.6, truncated to 12345.
    EXPECT_EQ(12345, value.QuadPart);
    EXPECT_EQ(12345u, GetCurrentMilliseconds());

    const time_t start = GetCurrentUnixTime();
    clock.SetTime(12.3456 + 60.0);
    // Only the difference is checked, so the local-time reading of mktime does not affect the
    // result.
    EXPECT_EQ(start + 60, GetCurrentUnixTime());
}
