/*
 * Checks the process stopwatch by setting the testing clock and then issuing one AppTimer command
 * at that moment. Because the stopwatch's base carries over between cases, each case reads the app
 * time once near its start and compares later readings against it.
 */
#include "Engine/Utils/AppTimer.h"

#include "TestingClock.h"

#include <gtest/gtest.h>

// The stopwatch is process-wide; it reads the testing clock, so every case drives it through the
// global time and leaves it stopped.
class AppTimerTest : public ::testing::Test
{
protected:
    AppTimerTest() : m_Clock(1000.0) {}
    ~AppTimerTest() override { AppTimer(APPTIMER_STOP); }
    void At(double seconds, int command) { m_Clock.SetTime(seconds); AppTimer(command); }
    float ReadAt(double seconds, int command)
    {
        m_Clock.SetTime(seconds);
        return AppTimer(command);
    }
    CTestingClock m_Clock;
};

TEST_F(AppTimerTest, StoppedSpansAreLeftOut)
{
    At(1000.0, APPTIMER_START);
    const float before = ReadAt(1000.0, APPTIMER_GETAPPTIME);
    At(1002.0, APPTIMER_STOP);
    // Stopped at 1002 after starting at 1000, the app time stays 2 s ahead however late it is
    // read.
    EXPECT_NEAR(before + 2.0f, ReadAt(1004.0, APPTIMER_GETAPPTIME), 1e-3);
    EXPECT_NEAR(before + 2.0f, ReadAt(1006.0, APPTIMER_GETAPPTIME), 1e-3) << "a stopped stopwatch stands still";
    // Starting at 1007 adds the stopped 5 s to the base, so a reading at 1008 is 3 s in.
    At(1007.0, APPTIMER_START);
    EXPECT_NEAR(before + 3.0f, ReadAt(1008.0, APPTIMER_GETAPPTIME), 1e-3);
}

TEST_F(AppTimerTest, SecondStartDoesNotJump)
{
    At(1000.0, APPTIMER_START);
    const float start = ReadAt(1000.0, APPTIMER_GETAPPTIME);
    // A start while running is ignored, so no time is dropped.
    At(1001.0, APPTIMER_START);
    EXPECT_NEAR(start + 1.5f, ReadAt(1001.5, APPTIMER_GETAPPTIME), 1e-3);
}

TEST_F(AppTimerTest, ResetElapsedAndAbsoluteTime)
{
    At(1000.0, APPTIMER_START);
    // Reset sets both the base and the elapsed mark to 1000.
    At(1000.0, APPTIMER_RESET);
    EXPECT_NEAR(0.5f, ReadAt(1000.5, APPTIMER_GETAPPTIME), 1e-3);
    // Elapsed time runs from the last reset or elapsed reading: 0.75 s, then 0.25 s.
    EXPECT_NEAR(0.75f, ReadAt(1000.75, APPTIMER_GETELAPSEDTIME), 1e-3);
    EXPECT_NEAR(0.25f, ReadAt(1001.0, APPTIMER_GETELAPSEDTIME), 1e-3);
    EXPECT_NEAR(1001.0f, ReadAt(1001.0, APPTIMER_GETABSOLUTETIME), 1e-3);
}

TEST_F(AppTimerTest, AdvanceStepsOnlyAStoppedStopwatch)
{
    At(1000.0, APPTIMER_START);
    const float start = ReadAt(1000.0, APPTIMER_GETAPPTIME);
    // Advance on a running stopwatch does nothing.
    At(1001.0, APPTIMER_ADVANCE);
    EXPECT_NEAR(start + 1.0f, ReadAt(1001.0, APPTIMER_GETAPPTIME), 1e-3) << "advance while running changes nothing";
    At(1001.0, APPTIMER_STOP);
    // Each advance on a stopped stopwatch adds a tenth of a second, and later reads use that stop
    // time, so 1005 reads 1.2 s.
    AppTimer(APPTIMER_ADVANCE);
    AppTimer(APPTIMER_ADVANCE);
    EXPECT_NEAR(start + 1.2f, ReadAt(1005.0, APPTIMER_GETAPPTIME), 1e-3);
}

TEST_F(AppTimerTest, UnknownCommandsChangeNothing)
{
    At(1000.0, APPTIMER_START);
    const float start = ReadAt(1000.0, APPTIMER_GETAPPTIME);
    // Unknown commands return -1 and leave the time untouched.
    for (const int command : {7, -1, 100})
        EXPECT_EQ(-1.0f, ReadAt(1000.5, command)) << command;
    EXPECT_NEAR(start + 0.5f, ReadAt(1000.5, APPTIMER_GETAPPTIME), 1e-3);
}
