/*
 * Tests local clocks over a testing clock: following the parent at a speed, keeping counted time
 * across speed changes, SetTime, scaled deltas, and the adjustable clock's speed and added time.
 */
#include "Engine/Utils/LocalTimer.h"

#include "TestingClock.h"

#include <gtest/gtest.h>

TEST(LocalTimer, FollowsTheParentAtItsSpeed)
{
    CTestingClock clock(10.0);
    CLocalTimer fast(2.0f, 0.0f, &clock.Timer());
    CLocalTimer still(0.0f, 3.0f, &clock.Timer());
    clock.SetTime(10.5);
    EXPECT_NEAR(1.0, fast.GetTime(), 1e-6);
    EXPECT_NEAR(3.0, still.GetTime(), 1e-6);
}

TEST(LocalTimer, SpeedChangeKeepsTheTimeCountedSoFar)
{
    CTestingClock clock(0.0);
    CLocalTimer timer(1.0f, 0.0f, &clock.Timer());
    clock.SetTime(2.0);
    timer.SetSpeed(3.0f);
    clock.SetTime(3.0);
    EXPECT_NEAR(5.0, timer.GetTime(), 1e-6);
    EXPECT_FLOAT_EQ(3.0f, static_cast<float>(timer.GetSpeed()));
}

TEST(LocalTimer, SetTimeAndDerivedDeltas)
{
    CTestingClock clock(4.0);
    clock.Timer().SetSpeed(0.04f);
    CLocalTimer timer(0.5f, 0.0f, &clock.Timer());
    timer.SetTime(7.0f);
    clock.Timer().Update();
    // A 0.04 step at speed 0.5 adds 0.02 to the set value of 7.
    EXPECT_NEAR(7.02, timer.GetTime(), 1e-6);
    EXPECT_NEAR(0.02, timer.GetFrameDelta(), 1e-6);
    timer.Pause();
    clock.Timer().Update();
    EXPECT_NEAR(7.04, timer.GetTime(), 1e-6) << "a local clock stops only with its parent";
}

TEST(AdjustableLocalTimer, NewSpeedCoversTheSpanSinceTheLastRead)
{
    CTestingClock clock(1.0);
    CAdjustableLocalTimer timer(&clock.Timer());
    EXPECT_EQ(0.0, timer.GetTime());
    clock.SetTime(1.5);
    timer.SetSpeed(2.0f);
    // Unlike CLocalTimer, the new speed covers the 0.5 s since the last read: 0.5 × 2 = 1.0.
    EXPECT_NEAR(1.0, timer.GetTime(), 1e-6);
    timer.AddTime(3.0f);
    // AddTime moves the time directly, by the 3 given.
    EXPECT_NEAR(4.0, timer.GetTime(), 1e-6);
    EXPECT_EQ(0.0, timer.GetAverageFrameTime());
}
