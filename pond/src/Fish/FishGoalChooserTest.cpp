// The goal chooser: weights, the kind after the previous one by the draw u, the fixed parameters and
// the checks of the weight lists.
#include "FishGoalChooser.h"
#include "FishRegions.h"

#include "LcgRandom.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

namespace
{

// SetSettings normalises the weights, so {4, 1, 2} is held as 4/7, 1/7 and 2/7.
CFishGoalChooser Chooser(std::vector<float> weights)
{
    CFishGoalChooser chooser;
    chooser.SetSettings({std::move(weights), kDefaultResearchPoints});
    return chooser;
}

// The first seed whose first draw u lies in [lo, hi).
uint32_t SeedWithFirstDraw(float lo, float hi)
{
    // Counts up from 1 without a bound, so it returns only if some seed's first unit draw falls in
    // the range.
    for (uint32_t seed = 1;; ++seed)
    {
        const float u = CLcgSequence(seed).NextUnit();
        if (u >= lo && u < hi)
            return seed;
    }
}

// ChooseGoal reads only the Type of the previous goal.
FishGoal Previous(int32_t type)
{
    FishGoal goal;
    goal.Type = type;
    return goal;
}
}  // namespace

TEST(FishGoalChooser, NormalisesTheDefaultWeights)
{
    const CFishGoalChooser chooser = Chooser({4, 1, 2});
    const std::vector<float>& p = chooser.GetSettings().Probabilities;
    ASSERT_EQ(3u, p.size());
    // These are 4/7, 1/7 and 2/7 as floats.
    EXPECT_EQ(0.5714286f, p[0]);
    EXPECT_EQ(0.14285715f, p[1]);
    EXPECT_EQ(0.2857143f, p[2]);
}

TEST(FishGoalChooser, PicksTheKindByTheFirstDraw)
{
    const struct
    {
        std::vector<float> weights;
        int32_t previous;  // -1: none
        float uLo, uHi;
        int32_t type;
    } cases[] = {
        {{4, 1, 2}, -1, 0.0f, 0.57f, kFishGoalAir},
        {{4, 1, 2}, -1, 0.58f, 0.71f, kFishGoalBottom},
        {{4, 1, 2}, -1, 0.72f, 1.0f, kFishGoalResearch},
        // After Air: Bottom below u = 1/3, Research above.
        {{4, 1, 2}, kFishGoalAir, 0.0f, 0.33f, kFishGoalBottom},
        {{4, 1, 2}, kFishGoalAir, 0.34f, 1.0f, kFishGoalResearch},
        // After Bottom: Air below 2/3.
        {{4, 1, 2}, kFishGoalBottom, 0.0f, 0.66f, kFishGoalAir},
        // Only Air has weight: it comes again after Air.
        {{1, 0, 0}, kFishGoalAir, 0.0f, 1.0f, kFishGoalAir},
        {{1, 0, 0}, kFishGoalAir, 0.99f, 1.0f, kFishGoalAir},
    };
    // The ranges leave small gaps around the running sums 4/7 (about 0.5714) and 5/7 (about
    // 0.7143), so no draw sits on a boundary where rounding could pick either kind.
    for (const auto& c : cases)
    {
        const CFishGoalChooser chooser = Chooser(c.weights);
        const FishGoal previous = Previous(c.previous);
        const CScopedLcgRandom random(SeedWithFirstDraw(c.uLo, c.uHi));
        // A previous value of -1 passes null, so no kind is left out.
        EXPECT_EQ(c.type, chooser.ChooseGoal(c.previous >= 0 ? &previous : nullptr).Type)
            << c.previous << " u in [" << c.uLo << ", " << c.uHi << ")";
    }
}

TEST(FishGoalChooser, FindsAKindWhenNoRunningSumPassesTheDraw)
{
    // rand 32767 gives u = 1; weights (0.25, 0.75, 0) add up to exactly 1: the last weighted kind.
    uint32_t seed = 1;
    // Searches for the first seed whose first raw draw is 32767.
    while (CLcgSequence(seed).Next() != 32767)
        ++seed;
    {
        const CScopedLcgRandom random(seed);
        // With u = 1, the running sums 0.25, 1 and 1 never exceed u, so the backward search
        // returns index 1, the last kind with a weight.
        EXPECT_EQ(kFishGoalBottom, Chooser({1, 3, 0}).ChooseGoal(nullptr).Type);
    }
    const CLogCapture log;
    const CScopedLcgRandom random(seed);
    // Weights that sum to 0 are logged and left at zero; no kind has a weight, so the pick falls
    // back to Air.
    EXPECT_EQ(kFishGoalAir, Chooser({0, 0, 0}).ChooseGoal(nullptr).Type);
    EXPECT_TRUE(log.Contains("Error in Fish, line 332")) << log.Text();
}

TEST(FishGoalChooser, FillsEachKindFromItsTableWithItsDraws)
{
    const CFishGoalChooser chooser = Chooser({4, 1, 2});
    for (int round = 0; round < 40; ++round)
    {
        const uint32_t seed = 100 + round;
        // Replays the chooser's sequence: first the kind draw u, then one unit draw for an Air
        // stay or one raw draw for a Research point; Bottom draws nothing more.
        CLcgSequence expected(seed);
        const float u = expected.NextUnit();
        const CScopedLcgRandom random(seed);
        const FishGoal goal = chooser.ChooseGoal(nullptr);
        EXPECT_EQ(2000.0f, goal.MaxApproach);
        switch (goal.Type)
        {
        case kFishGoalAir:
            // Air comes up only while u is below its running sum, 4/7.
            EXPECT_LT(u, 0.5714287f);
            EXPECT_EQ(D3DXVECTOR3(0.5f, 0.5f, 1.0f), goal.Target);
            EXPECT_EQ(D3DXVECTOR3(0, 0, 3.5f), goal.HeadingBias);
            EXPECT_EQ(D3DXVECTOR3(1.0f, 1.0f, 0.2f), goal.AttainTolerance);
            EXPECT_EQ((expected.NextUnit() * 0.2f + 0.11f) * 1000.0f, goal.StayLength);
            EXPECT_GE(goal.StayLength, 110.0f);
            EXPECT_LE(goal.StayLength, 310.0f);
            break;
        case kFishGoalBottom:
            EXPECT_EQ(D3DXVECTOR3(0.5f, 0.5f, 0.0f), goal.Target);
            EXPECT_EQ(D3DXVECTOR3(0.5f, 0.5f, 0.06f), goal.TargetJitter);
            EXPECT_EQ(D3DXVECTOR3(0, 0, -0.5f), goal.HeadingBias);
            EXPECT_EQ(900.0f, goal.StayLength);
            break;
        default:
            ASSERT_EQ(kFishGoalResearch, goal.Type);
            EXPECT_EQ(kDefaultResearchPoints[size_t(expected.Next()) % 5], goal.Target);
            EXPECT_EQ(D3DXVECTOR3(0.1f, 0.1f, 0.1f), goal.AttainTolerance);
            EXPECT_EQ(1200.0f, goal.StayLength);
            break;
        }
        // The next global draw must equal the replay's next value, which holds only if the chooser
        // drew exactly as many values as the replay used.
        EXPECT_EQ(expected.Next(), DrawRandom()) << "the goal drew more than its table says";
    }
}

TEST(FishGoalChooser, LogsBadWeightListsAndLeavesThemAsTheyAre)
{
    const struct
    {
        std::vector<float> weights;
        const char* log;
    } cases[] = {
        {{1, 2}, "Error in Fish, line 312\n"},
        {{1, -1, 2}, "Error in Fish, line 321\n"},
        {{0, 0, 0}, "Error in Fish, line 332\n"},
        {{-1, -2, -3}, "Error in Fish, line 321\nError in Fish, line 321\nError in Fish, line 321\nError in Fish, line 332\n"},
        {{}, "Error in Fish, line 312\nError in Fish, line 332\n"},
    };
    // NormaliseProbabilities works only on the list passed in, so the chooser's own weights play
    // no part here.
    const CFishGoalChooser chooser = Chooser({4, 1, 2});
    for (const auto& c : cases)
    {
        std::vector<float> weights = c.weights;
        const CLogCapture log;
        chooser.NormaliseProbabilities(weights);
        EXPECT_EQ(c.log, log.UnstampedText());
        // A list with {1, 2} has a positive sum but the wrong length, so it too is left
        // unnormalised. The empty list logs both the length error and the zero-sum error.
        EXPECT_EQ(c.weights, weights);
    }
}
