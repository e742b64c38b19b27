// The measured frame rate and the run's summary, on frame times given in seconds.
#include "Engine/D3DApplication/FramePacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Frame times from `start` on, `rate` a second, for `seconds`.
void AddFrames(std::vector<float>& times, float start, float rate, float seconds)
{
    for (int i = 0; i / rate < seconds; ++i)
        times.push_back(start + i / rate);
}
}  // namespace

TEST(FramePacer, SummaryTakesAllThreeRatesFromTheSameSpans)
{
    const struct
    {
        const char* name;
        std::vector<float> times;
        bool measured;
        float average, lowest, highest;
    } cases[] = {
        {"26 a second", [] { std::vector<float> t; AddFrames(t, 0.0f, 26.0f, 3.0f); return t; }(), true, 26.0f, 26.0f,
         26.0f},
        // The first frame opens the first span: 27 frames after it in 27/26 s.
        {"one span", [] { std::vector<float> t; AddFrames(t, 5.0f, 26.0f, 1.05f); return t; }(), true, 26.0f, 26.0f,
         26.0f},
        {"no span closed yet", [] { std::vector<float> t; AddFrames(t, 0.0f, 26.0f, 1.0f); return t; }(), false, 0.0f,
         0.0f, 0.0f},
        {"20 a second, then 30 a second",
         [] {
             std::vector<float> t;
             AddFrames(t, 0.0f, 20.0f, 2.0f);
             AddFrames(t, 2.0f, 30.0f, 2.1f);
             return t;
         }(),
         true, 23.5f, 20.0f, 30.0f},
        // Frames that stop for two seconds (a busy machine) make one slow span (25 frames in 2.96 s),
        // counted in all three.
        {"a pause in the frames",
         [] {
             std::vector<float> t;
             AddFrames(t, 0.0f, 26.0f, 2.0f);
             t.push_back(4.0f);
             AddFrames(t, 4.0f + 1.0f / 26.0f, 26.0f, 1.1f);
             return t;
         }(),
         true, 15.6f, 8.4f, 26.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CFramePacer pacer;
        for (float time : c.times)
            pacer.CountFrameAt(time);

        const FrameRateSummary summary = pacer.GetFrameRateSummary();
        EXPECT_EQ(c.measured, summary.measured);
        EXPECT_NEAR(c.average, summary.average, 0.1f);
        EXPECT_NEAR(c.lowest, summary.lowest, 0.1f);
        EXPECT_NEAR(c.highest, summary.highest, 0.1f);
        EXPECT_LE(summary.lowest, summary.average);
        EXPECT_LE(summary.average, summary.highest);
        EXPECT_EQ(c.times.size(), pacer.GetFramesRendered());
    }
}

TEST(FramePacer, RateFollowsTheLastClosedSpan)
{
    CFramePacer pacer;
    for (int i = 0; i <= 20; ++i)
        pacer.CountFrameAt(i / 20.0f);
    EXPECT_FLOAT_EQ(0.0f, pacer.GetFrameRate()) << "a span closes more than a second after its start";
    pacer.CountFrameAt(1.1f);
    EXPECT_NEAR(21.0f / 1.1f, pacer.GetFrameRate(), 0.01f);
    for (int i = 1; i <= 12; ++i)
        pacer.CountFrameAt(1.1f + i / 10.0f);
    EXPECT_NEAR(11.0f / 1.1f, pacer.GetFrameRate(), 0.01f);
}
