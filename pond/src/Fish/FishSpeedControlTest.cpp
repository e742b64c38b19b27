// The speed law on a straight, level path: the unseen speed outside the visible rectangle, the Air
// stay's profile, distances past the end, and the factor's bounds whatever the settings.
#include "FishSpeedControl.h"

#include "FishMotion.h"
#include "FishTuning.h"

#include "Engine/Scene/Camera/Camera.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// One goal of the kind, still being approached, on a level path along x at the height and y.
class FishSpeedControlTest : public ::testing::Test
{
protected:
    FishSpeedControlTest() : camera("Camera01"), speed(motion, 30.0f)
    {
        speed.SetSettings(DefaultSpeedSettings());
        FishTrajectorySettings view;
        view.VisibleRectLeft = 500;
        view.VisibleRectRight = 500;
        view.VisibleRectTop = 0;
        view.VisibleRectBottom = 500;
        motion.SetSettings(view);
    }

    void Swim(int32_t kind, float y, float z)
    {
        FishGoal goal;
        goal.Type = kind;
        goals = {goal};
        motion.SetGoals(&goals);
        motion.Reset();
        std::vector<D3DXVECTOR3> points;
        for (int i = 0; i < 8; ++i)
            points.emplace_back(-300.0f + 100.0f * i, y, z);
        motion.GetTrajectory().Build(points);
    }

    Camera camera;
    std::vector<FishGoal> goals;
    CFishMotion motion;
    FishSpeedControl speed;
};

TEST_F(FishSpeedControlTest, IsUnseenSpeedOnlyOutsideTheRectangleOfARegionCamera)
{
    struct Case
    {
        bool withCamera;
        float y;
        bool unseen;
    };
    // The rectangle's upper edge is y = 0: a point on it counts as outside.
    const Case cases[] = {{false, 0.0f, false}, {false, 900.0f, false}, {true, -10.0f, false},
                          {true, 0.0f, true}, {true, 900.0f, true}};
    for (const Case& c : cases)
    {
        motion.SetRegion(nullptr, c.withCamera ? &camera : nullptr);
        Swim(kFishGoalResearch, c.y, -100);
        for (const float distance : {10.0f, 150.0f, 300.0f})
        {
            const float v = speed.GetSpeed(distance);
            if (c.unseen)
                EXPECT_EQ(700.0f, v) << "camera " << c.withCamera << " y " << c.y;
            else
                EXPECT_TRUE(v >= 6.0f && v <= 130.0f) << v << " camera " << c.withCamera << " y " << c.y;
        }
    }
}

TEST_F(FishSpeedControlTest, AirStayProfileMeetsItsPiecesAtTheirEnds)
{
    const FishSpeedSettings settings = DefaultSpeedSettings();
    struct Case
    {
        float a0;
        float a1;
        bool hasStay;
        float expected;
    };
    const Case cases[] = {
        {0.0f, 0.2f, true, 1.0f},       // first half of the approach
        {0.0f, 1.0f, true, 0.5f},       // end of the approach: the pre factor
        {0.0f, 1.0f, false, 1.0f},      // no stay to slow down for
        {0.3f, 0.3f, true, 0.02f},      // the linear piece starts at the minimum
        {0.75f, 0.75f, true, 0.4f},     // and the last one at the rise factor
        {1.0f, 1.0f, true, 1.0f},       // back to normal at the end
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.expected, FishSpeedControl::AirStageFactor(settings, c.a0, c.a1, c.hasStay))
            << "a0 " << c.a0 << " a1 " << c.a1;
    // The first piece runs from the pre factor into the minimum without a jump.
    EXPECT_NEAR(0.02f, FishSpeedControl::AirStageFactor(settings, 0.2999f, 0.2999f, true), 1e-3f);
    EXPECT_NEAR(0.5f, FishSpeedControl::AirStageFactor(settings, 1e-4f, 1e-4f, true), 1e-2f);
}

TEST_F(FishSpeedControlTest, DistancePastTheEndCountsAsTheEnd)
{
    Swim(kFishGoalResearch, -100, -100);
    const float end = motion.GetTrajectory().GetEndDistance();
    EXPECT_EQ(speed.GetSpeedFactor(end), speed.GetSpeedFactor(end + 250.0f));
    EXPECT_EQ(speed.GetSpeedFactor(end), speed.GetSpeedFactor(1e9f));
}

TEST_F(FishSpeedControlTest, ResearchWithoutNoiseOnALevelPathIsHalfWithinATenth)
{
    FishSpeedSettings settings = DefaultSpeedSettings();
    settings.ResearchNoiseFactor = 0;
    speed.SetSettings(settings);
    Swim(kFishGoalResearch, -100, -100);
    for (float distance = 0; distance < 500.0f; distance += 7.0f)
    {
        const float factor = speed.GetSpeedFactor(distance);
        EXPECT_GE(factor, 0.45f) << distance;
        EXPECT_LE(factor, 0.55f) << distance;
    }
}

TEST_F(FishSpeedControlTest, FactorStaysWithinZeroAndOneForExtremeSettings)
{
    FishSpeedSettings settings = DefaultSpeedSettings();
    settings.AirPreFactor = 1e6f;
    settings.AirMinFactor = -1e6f;
    settings.AirAcelFactor = 1e6f;
    settings.ResearchNoiseFactor = 1e6f;
    settings.ResearchNoiseScale = 1;
    settings.BottomMinFactor = -1e6f;
    settings.LiftingFactorDown = 1e6f;
    settings.LiftingFactorUp = -1e6f;
    speed.SetSettings(settings);
    for (const int32_t kind : {kFishGoalAir, kFishGoalBottom, kFishGoalResearch})
    {
        // A path that climbs and sinks.
        FishGoal goal;
        goal.Type = kind;
        goals = {goal};
        motion.SetGoals(&goals);
        motion.Reset();
        motion.GetTrajectory().Build({{0, 0, -400}, {100, 0, -300}, {200, 0, -420}, {300, 0, -100}, {400, 0, -450},
                                      {500, 0, -200}});
        for (float distance = -50; distance < 1200.0f; distance += 5.0f)
        {
            const float factor = speed.GetSpeedFactor(distance);
            EXPECT_TRUE(factor >= 0.0f && factor <= 1.0f) << factor << " kind " << kind << " at " << distance;
        }
    }
}
}  // namespace
