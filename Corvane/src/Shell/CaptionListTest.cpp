// The fading captions on a fixed clock: when a caption shows, how it fades in and out, its shadow,
// and when it is dropped.
#include "Engine/Shell/CaptionList.h"

#include "Engine/Overlay/CachedText.h"
#include "TestingClock.h"

#include <gtest/gtest.h>

namespace
{
class CaptionListTest : public ::testing::Test
{
protected:
    CaptionListTest() : m_Clock(100.0) { CaptionList::DestroyInstance(); }
    ~CaptionListTest() override { CaptionList::DestroyInstance(); }

    CaptionList& Captions() { return *CaptionList::GetInstance(); }
    // The entries one frame queues.
    std::vector<CachedText::Entry> DrawAt(double captionTime)
    {
        m_Clock.SetTime(100.0 + captionTime);
        CachedText text;
        Captions().Draw(text);
        return text.GetEntries();
    }

    CTestingClock m_Clock;
};
}  // namespace

TEST_F(CaptionListTest, FadesInAndOutAroundItsTime)
{
    const float orange[4] = {0.8f, 0.6f, 0.0f, 1.0f};
    Captions().AddCaption("F1", 37.0f, 100.0f, orange, 1.0f, 1.0f, 2.0f);
    const struct
    {
        double time;
        size_t entries;
        int alpha;
    } cases[] = {
        {0.5, 0, 0},    // not yet shown
        {1.0, 0, 0},    // at its start: still invisible
        {1.125, 2, 127},
        {1.25, 2, 255},
        {2.0, 2, 255},
        {2.875, 2, 127},
        {3.0, 0, 127},  // at its end: kept, not drawn
        {3.01, 0, 0},   // past its end: dropped
    };
    for (const auto& c : cases)
    {
        const std::vector<CachedText::Entry> entries = DrawAt(c.time);
        ASSERT_EQ(c.entries, entries.size()) << c.time;
        EXPECT_EQ(c.alpha, Captions().GetFirstAlpha(7)) << c.time;
        if (entries.empty())
            continue;
        const float alpha = float(c.alpha) / 255.0f;
        // The black shadow first, then the caption up and to the left of it.
        EXPECT_FLOAT_EQ(0.0f, entries[0].color[0]);
        EXPECT_NEAR(alpha, entries[0].color[3], 0.01f) << c.time;
        EXPECT_FLOAT_EQ(37.5f, entries[0].x);
        EXPECT_FLOAT_EQ(100.5f, entries[0].y);
        EXPECT_FLOAT_EQ(0.8f, entries[1].color[0]);
        EXPECT_NEAR(alpha, entries[1].color[3], 0.01f) << c.time;
        EXPECT_FLOAT_EQ(36.5f, entries[1].x) << "0.8 to the left, snapped to the pixel";
        EXPECT_FLOAT_EQ(99.5f, entries[1].y);
    }
    EXPECT_EQ(0u, Captions().GetCount());
}

TEST_F(CaptionListTest, ShadowOffsetAndStartTimes)
{
    const float white[4] = {1.0f, 1.0f, 1.0f, 0.5f};
    Captions().AddCaption("M", 10.0f, 20.0f, white, 2.0f, 0.0f, 5.0f);
    Captions().SetShadowOffset(3.0f, 4.0f);
    const std::vector<CachedText::Entry> entries = DrawAt(1.0);
    ASSERT_EQ(2u, entries.size());
    EXPECT_FLOAT_EQ(7.5f, entries[1].x);
    EXPECT_FLOAT_EQ(16.5f, entries[1].y);
    EXPECT_FLOAT_EQ(2.0f, entries[1].scale);
    EXPECT_EQ(127, Captions().GetFirstAlpha(0)) << "the caption's own alpha counts";

    EXPECT_FLOAT_EQ(0.0f, Captions().GetStartTime(1));
    Captions().SetStartTime(1, 9.0f);
    Captions().SetStartTime(0, -10.0f);
    EXPECT_FLOAT_EQ(-10.0f, Captions().GetStartTime(0));
    EXPECT_TRUE(DrawAt(1.0).empty());
    EXPECT_EQ(0u, Captions().GetCount());
    EXPECT_EQ(0, Captions().GetFirstAlpha(0));
}
