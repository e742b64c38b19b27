// The fish's surface records turned into waves on a small lattice of water (10 units a cell): the
// strength and the wait drawn in that order from the record's kind, one splash for a surfacing
// body, a wave per wait and never two in a frame for a face at the surface, and the records that
// make none.
#include "FishWaves.h"

#include "FishGoalChooser.h"

#include "Engine/Sound/SoundObject.h"
#include "Engine/Tuning/TuningControl.h"
#include "Water/Testing/WaterLatticeFixture.h"

#include "LcgRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>
#include <vector>

namespace
{
// The centre weight of a drop's stamp per unit of its weight.
constexpr float kCentrePerWeight = 6 * 0.004f;
constexpr int kRows = 9;

FishDummyState Record(int32_t dummyIndex, bool active, float x = 40.0f, float y = -40.0f)
{
    FishDummyState record;
    record.Active = active ? 1 : 0;
    record.DummyIndex = dummyIndex;
    record.Position[0] = x;
    record.Position[1] = y;
    return record;
}

class FishWavesTest : public CWaterLatticeFixture
{
protected:
    void SetUp() override
    {
        CWaterLatticeFixture::SetUp();
        MakeWater(kRows);
        // The shipped values.
        SetKind("Emerge", 5, 9, 0.07f, 0.7f);
        SetKind("Dive", 11, 19, 0.01f, 0.01f);
        SetKind("Touch", 6, 11, 0.07f, 0.7f);
    }

    void SetKind(const std::string& kind, float weightFrom, float weightTo, float timeFrom, float timeTo)
    {
        *m_Tuning.GetValuePointer("FishWave" + kind + "WeightFrom") = weightFrom;
        *m_Tuning.GetValuePointer("FishWave" + kind + "WeightTo") = weightTo;
        *m_Tuning.GetValuePointer("FishWave" + kind + "TimeFrom") = timeFrom;
        *m_Tuning.GetValuePointer("FishWave" + kind + "TimeTo") = timeTo;
        m_Waves.ReadTuning();
    }

    // The height at the centre of cell (4, 4), where the records lie unless told otherwise.
    float Centre() { return Grid().HeightsA[4 * kRows + 4]; }

    int Splashes() const
    {
        const std::vector<int>& counts = m_Splashes.GetUseCounts();
        return std::accumulate(counts.begin(), counts.end(), 0);
    }

    TuningControl m_Tuning;
    // Sounds that were never created play nothing; the selector counts the picks.
    SoundObject m_SplashA;
    SoundObject m_SplashB;
    CLeastUsedRandomSelector<SoundObject*> m_Splashes;
    CFishWaves m_Waves{m_Tuning, m_Splashes};
};
}  // namespace

TEST_F(FishWavesTest, ASurfacingBodySplashesOnceAndPushesTheWaterOnce)
{
    m_Splashes.AddItem(&m_SplashA);
    m_Splashes.AddItem(&m_SplashB);
    SetKind("Dive", 15, 15, 0.01f, 0.01f);
    std::vector<FishDummyState> records = {Record(0, false), Record(1, true), Record(2, false)};
    m_Clock.SetTime(1.0);
    m_Waves.Update(records, *m_pWater);
    EXPECT_EQ(1, Splashes());
    EXPECT_NEAR(15 * kCentrePerWeight, Centre(), 1e-5f);

    // Active for that update only: no second splash or wave.
    records[1].Active = 0;
    for (int frame = 1; frame <= 30; ++frame)
    {
        m_Clock.SetTime(1.0 + frame / 30.0);
        m_Waves.Update(records, *m_pWater);
    }
    EXPECT_EQ(1, Splashes());
    EXPECT_NEAR(15 * kCentrePerWeight, Centre(), 1e-5f);
}

TEST_F(FishWavesTest, AFaceAtTheSurfaceRingsTheWaterEveryWaitNeverTwiceInAFrame)
{
    // The strength is drawn first, then the wait.
    const CScopedLcgRandom random(11);
    CLcgSequence expected(11);
    const float weight = 5 + 4 * expected.NextUnit();
    const float wait = 0.07f + 0.63f * expected.NextUnit();
    const std::vector<FishDummyState> records = {Record(0, true)};
    m_Clock.SetTime(2.0);
    m_Waves.Update(records, *m_pWater);
    EXPECT_NEAR(weight * kCentrePerWeight, Centre(), 1e-5f);
    m_Clock.SetTime(2.0 + wait - 0.005);
    m_Waves.Update(records, *m_pWater);
    EXPECT_NEAR(weight * kCentrePerWeight, Centre(), 1e-5f) << "a wave before the wait " << wait;
    m_Clock.SetTime(2.0 + wait + 0.005);
    m_Waves.Update(records, *m_pWater);
    EXPECT_GT(Centre(), (weight + 4.9f) * kCentrePerWeight);

    // A minute at 60 frames a second with unit waves: each frame adds 0 or 1 of them.
    SetKind("Emerge", 1, 1, 0.07f, 0.7f);
    const double start = 3.0;
    m_Clock.SetTime(start);
    m_Waves.Update(records, *m_pWater);
    double lastWave = start;
    int waves = 0;
    for (int frame = 1; frame <= 3600; ++frame)
    {
        const double time = start + frame / 60.0;
        m_Clock.SetTime(time);
        const float before = Centre();
        m_Waves.Update(records, *m_pWater);
        const float added = (Centre() - before) / kCentrePerWeight;
        ASSERT_TRUE(std::fabs(added) < 1e-3f || std::fabs(added - 1) < 1e-3f) << added << " at " << time;
        if (added > 0.5f)
        {
            ++waves;
            EXPECT_GE(time - lastWave, 0.07 - 1e-4) << time;
            EXPECT_LE(time - lastWave, 0.7 + 1 / 60.0 + 1e-4) << time;
            lastWave = time;
        }
    }
    EXPECT_GE(waves, 60 / 0.7);
    EXPECT_LE(waves, 60 / 0.07);
}

TEST_F(FishWavesTest, RecordsThatMakeNoWaves)
{
    const struct
    {
        const char* pName;
        FishDummyState record;
        bool bWave;
    } cases[] = {
        {"a fin inside the grid, no splash sounds", Record(2, true), true},
        {"a surfacing body, no splash sounds", Record(1, true), true},
        {"a fin beyond the grid's side", Record(2, true, 200.0f, -40.0f), false},
        {"a face in front of the grid", Record(0, true, 40.0f, 15.0f), false},
        {"an inactive face", Record(0, false), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pName);
        MakeWater(kRows);
        m_Waves.Reset();
        m_Waves.Update({c.record}, *m_pWater);
        float total = 0.0f;
        for (const float h : Grid().HeightsA)
            total += std::fabs(h);
        EXPECT_EQ(c.bWave, total > 0.0f);
    }
    EXPECT_EQ(0, Splashes());
}

TEST_F(FishWavesTest, RecordsBeyondTheCountdownsMakeNoWavesUntilTheReset)
{
    // The first records found make the countdowns.
    m_Waves.Update({Record(0, false), Record(1, false), Record(2, false)}, *m_pWater);
    ASSERT_EQ(3u, m_Waves.GetTimerCount());
    const std::vector<FishDummyState> more = {Record(0, false), Record(1, false), Record(2, false),
                                              Record(0, true),  Record(1, true),  Record(2, true)};
    m_Waves.Update(more, *m_pWater);
    EXPECT_EQ(0.0f, Centre());
    EXPECT_EQ(3u, m_Waves.GetTimerCount());

    // A new scene starts with new countdowns, one for each of its records.
    m_Waves.Reset();
    m_Waves.Update(more, *m_pWater);
    EXPECT_EQ(6u, m_Waves.GetTimerCount());
    EXPECT_GT(Centre(), 0.0f);
}
