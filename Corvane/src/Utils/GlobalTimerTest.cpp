/*
 * Tests the real game clock against a clock that moves only when the test moves it, checking that
 * time, frame delta and average change only on Update, at the set speed and never while paused;
 * then the fixed-step debug timer, and GetGlobalTimer's choice between the two by mode.
 */
#include "Engine/Utils/GlobalTimer.h"

#include "TestingClock.h"

#include <gtest/gtest.h>

namespace
{
// A clock that moves only when the test moves it.
struct FakeClock
{
    static double s_dNow;
    double GetTime() { return s_dNow; }
};
double FakeClock::s_dNow = 0;

// Sets the fake clock before the game clock reads it in its constructor.
struct FakeClockAt100
{
    FakeClockAt100() { FakeClock::s_dNow = 100.0; }
};

// Base classes are built before members, so FakeClockAt100 sets the clock to 100 before m_Timer
// reads it.
class GlobalRealTimerTest : public ::testing::Test, private FakeClockAt100
{
protected:
    void AdvanceAndUpdate(double seconds)
    {
        FakeClock::s_dNow += seconds;
        m_Timer.Update();
    }
    CGlobalRealTimer<FakeClock> m_Timer;
};
}  // namespace

TEST_F(GlobalRealTimerTest, StartsAtZeroWithoutAverage)
{
    // Moving the source without an Update leaves everything at zero.
    FakeClock::s_dNow = 250.0;
    EXPECT_EQ(0.0, m_Timer.GetTime());
    EXPECT_EQ(0.0, m_Timer.GetAverageFrameTime());
    EXPECT_EQ(0.0, m_Timer.GetFrameDelta());
}

TEST_F(GlobalRealTimerTest, AdvancesOnlyOnUpdateAtItsSpeed)
{
    AdvanceAndUpdate(0.5);
    EXPECT_DOUBLE_EQ(0.5, m_Timer.GetTime());
    FakeClock::s_dNow += 1.0;
    EXPECT_DOUBLE_EQ(0.5, m_Timer.GetTime()) << "reading must not advance the game clock";

    m_Timer.SetSpeed(2.0f);
    // The unread 1.0 second at speed 2 gives a delta of 2.0, a time of 2.5, and an average over
    // two frames of (0.5 + 2.0) / 2 = 1.25.
    m_Timer.Update();
    EXPECT_DOUBLE_EQ(2.0, m_Timer.GetFrameDelta());
    EXPECT_DOUBLE_EQ(2.5, m_Timer.GetTime());
    EXPECT_DOUBLE_EQ(1.25, m_Timer.GetAverageFrameTime());
}

TEST_F(GlobalRealTimerTest, PausedSpanNeverEntersTheTime)
{
    AdvanceAndUpdate(0.25);
    m_Timer.Pause();
    EXPECT_EQ(0.0, m_Timer.GetFrameDelta());
    AdvanceAndUpdate(7.0);
    EXPECT_DOUBLE_EQ(0.25, m_Timer.GetTime());
    EXPECT_EQ(0.0, m_Timer.GetFrameDelta());

    // This span, passed while paused and before Resume, is dropped too.
    FakeClock::s_dNow += 3.0;
    m_Timer.Resume();
    AdvanceAndUpdate(0.125);
    EXPECT_DOUBLE_EQ(0.125, m_Timer.GetFrameDelta());
    EXPECT_DOUBLE_EQ(0.375, m_Timer.GetTime());
    // Two counted frames: (0.25 + 0.125) / 2.
    EXPECT_DOUBLE_EQ(0.1875, m_Timer.GetAverageFrameTime()) << "the average covers the counted frames";
}

TEST_F(GlobalRealTimerTest, SetTimeRestartsCountingAndAverage)
{
    AdvanceAndUpdate(1.0);
    FakeClock::s_dNow += 5.0;
    // The 5 unread seconds are dropped, and counting restarts from 10.
    m_Timer.SetTime(10.0f);
    EXPECT_EQ(0.0, m_Timer.GetAverageFrameTime());
    AdvanceAndUpdate(0.5);
    EXPECT_DOUBLE_EQ(10.5, m_Timer.GetTime());
    EXPECT_DOUBLE_EQ(0.5, m_Timer.GetAverageFrameTime());
}

TEST_F(GlobalRealTimerTest, SetFrameDeltaHoldsUntilTheNextUpdate)
{
    AdvanceAndUpdate(0.5);
    m_Timer.SetFrameDelta(0.03f);
    EXPECT_FLOAT_EQ(0.03f, static_cast<float>(m_Timer.GetFrameDelta()));
    EXPECT_DOUBLE_EQ(0.5, m_Timer.GetTime());
    AdvanceAndUpdate(0.25);
    EXPECT_DOUBLE_EQ(0.25, m_Timer.GetFrameDelta());
}

TEST(GlobalDebugTimer, EveryUpdateAddsExactlyTheStep)
{
    CTestingClock clock;
    CTimer& timer = clock.Timer();
    EXPECT_DOUBLE_EQ(static_cast<double>(0.01f), timer.GetFrameDelta()) << "the step before the application sets one";
    // On this timer SetSpeed sets the fixed step, and GetSpeed then reads 0: 25 steps of 0.04
    // reach 1.0.
    timer.SetSpeed(0.04f);
    for (int i = 0; i < 25; ++i)
        timer.Update();
    EXPECT_NEAR(1.0, timer.GetTime(), 1e-6);
    EXPECT_DOUBLE_EQ(static_cast<double>(0.04f), timer.GetFrameDelta());
    EXPECT_EQ(0.0, timer.GetSpeed());

    timer.SetFrameDelta(0.5f);
    EXPECT_DOUBLE_EQ(static_cast<double>(0.5f), timer.GetFrameDelta()) << "a set delta holds within the frame";
    EXPECT_NEAR(1.0, timer.GetTime(), 1e-6) << "and moves no time";
    timer.Pause();
    timer.Update();
    EXPECT_NEAR(1.04, timer.GetTime(), 1e-6) << "the testing clock never pauses";
    EXPECT_DOUBLE_EQ(static_cast<double>(0.04f), timer.GetFrameDelta()) << "the next update goes back to the step";
}

TEST(GlobalTimer, ModeChoosesTheClockAndEachIsKept)
{
    CTimer* const pNormal = GetGlobalTimer();
    {
        // The testing clock switches on testing mode only for its lifetime, and each mode keeps
        // its own timer.
        CTestingClock clock;
        CTimer* const pTesting = GetGlobalTimer();
        EXPECT_NE(pNormal, pTesting);
        EXPECT_NE(nullptr, dynamic_cast<CGlobalDebugTimer*>(pTesting));
        EXPECT_EQ(pTesting, GetGlobalTimer());
    }
    EXPECT_EQ(pNormal, GetGlobalTimer());
    EXPECT_EQ(nullptr, dynamic_cast<CGlobalDebugTimer*>(pNormal));
}
