// The automatic camera changes on a clock the test sets: the fade through black around each
// change, the change instant, and the least-used order of the cameras.
#include "Cameras/CameraSwitcher.h"

#include "Engine/Scene/Camera/Camera.h"

#include "LcgRandom.h"
#include "TestingClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
class CameraSwitcherTest : public ::testing::Test
{
protected:
    std::unique_ptr<CCameraSwitcher> Make(int count, float period, float blackTime)
    {
        // Frees the cameras of an earlier Make, so each switcher replaces the last one.
        m_Cameras.clear();
        std::vector<Camera*> cameras;
        for (int i = 0; i < count; ++i)
        {
            m_Cameras.push_back(std::make_unique<Camera>("Camera" + std::to_string(i + 1)));
            cameras.push_back(m_Cameras.back().get());
        }
        // The test clock, so SetTime alone moves the switcher's timer.
        auto switcher = std::make_unique<CCameraSwitcher>(cameras, &m_Clock.Timer());
        switcher->SetTimes(period, blackTime);
        return switcher;
    }

    const CScopedLcgRandom m_Random{38};
    CTestingClock m_Clock;
    // Owns the cameras; the switcher holds only their pointers.
    std::vector<std::unique_ptr<Camera>> m_Cameras;
};
}  // namespace

// Period 60, black time 3: dark over the last 1.5 s, the cut in the first frame past 60 s, light
// again over the first 1.5 s. The clock started at 0 with the switcher.
TEST_F(CameraSwitcherTest, FadesThroughBlackAroundTheChange)
{
    const auto switcher = Make(33, 60.0f, 3.0f);
    const int first = switcher->GetCurrentNumber();
    const int second = switcher->GetNextNumber();
    EXPECT_NE(first, second);
    EXPECT_EQ(m_Cameras[first].get(), switcher->GetCamera(-1));

    // 0.75 s into the 1.5 s rise gives 0.5, 59.25 leaves 0.75 s of the fall, and at 60.0 it is
    // black but not yet past the period, so no cut.
    const struct
    {
        double time;
        float factor;
    } kBeforeTheCut[] = {{0.0, 0.0f}, {0.75, 0.5f}, {1.5, 1.0f}, {30.0, 1.0f}, {59.25, 0.5f}, {60.0, 0.0f}};
    for (const auto& frame : kBeforeTheCut)
    {
        m_Clock.SetTime(frame.time);
        switcher->Update();
        EXPECT_FLOAT_EQ(frame.factor, switcher->GetFadeFactor()) << "t " << frame.time;
        EXPECT_EQ(first, switcher->GetCurrentNumber()) << "no cut at t " << frame.time;
    }

    // Past the period before Update: the remaining time is negative, clamped to 0.
    m_Clock.SetTime(60.25);
    EXPECT_FLOAT_EQ(0.0f, switcher->GetFadeFactor()) << "past the period, before the cut";
    switcher->Update();
    EXPECT_EQ(second, switcher->GetCurrentNumber());
    EXPECT_NE(second, switcher->GetNextNumber());
    // Update restarted the timer at 0, and 0 / 1.5 is 0.
    EXPECT_FLOAT_EQ(0.0f, switcher->GetFadeFactor()) << "the new camera starts black, at time 0";
    // The timer restarted at clock 60.25, so clock 61.0 is 0.75 s in: 0.75 / 1.5 = 0.5.
    m_Clock.SetTime(61.0);
    EXPECT_FLOAT_EQ(0.5f, switcher->GetFadeFactor());
    // Exactly 60 s after the cut, which is not past the period.
    m_Clock.SetTime(120.25);
    switcher->Update();
    EXPECT_EQ(second, switcher->GetCurrentNumber()) << "the next period counts from the cut";
}

TEST_F(CameraSwitcherTest, PeriodZeroCutsInEveryFrameWithTime)
{
    const auto switcher = Make(5, 0.0f, 3.0f);
    for (int frame = 1; frame <= 4; ++frame)
    {
        const int next = switcher->GetNextNumber();
        switcher->Update();
        // Each pass starts at the clock of the last cut, where the timer reads 0, and 0 is not
        // past a period of 0.
        EXPECT_NE(next, switcher->GetCurrentNumber()) << "no time passed, no cut";
        m_Clock.SetTime(frame * 0.02);
        switcher->Update();
        EXPECT_EQ(next, switcher->GetCurrentNumber()) << "frame " << frame;
    }
}

TEST_F(CameraSwitcherTest, BlackTimeZeroNeverFadesBeforeThePeriodEnds)
{
    // With half black time 0 the rise never applies and the fall only once the remaining time is
    // negative, so exactly 60.0 still gives 1.
    const auto switcher = Make(3, 60.0f, 0.0f);
    for (const double time : {0.0, 30.0, 60.0})
    {
        m_Clock.SetTime(time);
        EXPECT_FLOAT_EQ(1.0f, switcher->GetFadeFactor()) << "t " << time;
    }
    m_Clock.SetTime(60.5);
    EXPECT_FLOAT_EQ(0.0f, switcher->GetFadeFactor());
}

TEST_F(CameraSwitcherTest, OneCameraStaysAndStillFades)
{
    // With one camera both picks are index 0; the cut still happens and restarts the timer.
    const auto switcher = Make(1, 60.0f, 3.0f);
    EXPECT_EQ(0, switcher->GetCurrentNumber());
    EXPECT_EQ(0, switcher->GetNextNumber());
    m_Clock.SetTime(59.25);
    EXPECT_FLOAT_EQ(0.5f, switcher->GetFadeFactor());
    m_Clock.SetTime(60.5);
    switcher->Update();
    EXPECT_EQ(0, switcher->GetCurrentNumber());
    EXPECT_FLOAT_EQ(0.0f, switcher->GetFadeFactor());
    m_Clock.SetTime(62.0);
    // 1.5 s after the cut at 60.5, the end of the rise.
    EXPECT_FLOAT_EQ(1.0f, switcher->GetFadeFactor());
}

// The camera announced as next is the one that comes; every block of 33 shows each camera once.
TEST_F(CameraSwitcherTest, ThirtyThreeCamerasInLeastUsedOrder)
{
    const auto switcher = Make(33, 60.0f, 3.0f);
    std::vector<int> shown = {switcher->GetCurrentNumber()};
    double time = 0.0;
    for (int change = 0; change < 330; ++change)
    {
        const int next = switcher->GetNextNumber();
        // Each step passes the period by 0.5 s, so each Update cuts exactly once.
        time += 60.5;
        m_Clock.SetTime(time);
        switcher->Update();
        ASSERT_EQ(next, switcher->GetCurrentNumber()) << "change " << change;
        ASSERT_NE(shown.back(), next) << "change " << change;
        shown.push_back(next);
    }
    // 331 shown numbers give 10 whole blocks; the last number stays unchecked.
    for (size_t block = 0; block + 33 <= shown.size(); block += 33)
    {
        std::vector<int> numbers(shown.begin() + block, shown.begin() + block + 33);
        std::sort(numbers.begin(), numbers.end());
        for (int i = 0; i < 33; ++i)
            ASSERT_EQ(i, numbers[i]) << "block from change " << block;
    }
}
