// The pond fish's tuning: every key of the shipped control file reaches its own field, a tree
// without the keys gets them in the order of the reads (the order a saved control file lists them
// in), the turn limits stay within half a circle, and the visible rectangle widens with the picture,
// cut to whole units for the fish and drawn from the tuned values.
#include "PondFishTuning.h"

#include "FishTuning.h"

#include "Engine/Tuning/TuningControl.h"
#include "Engine/Tuning/TuningNodes.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The leaves' names of a branch of the tree, in their order.
std::vector<std::string> LeafNames(TuningControl& tuning, const std::vector<std::string>& branch)
{
    std::vector<std::string> names;
    // An empty branch means the root. A missing branch gives an empty list, so the comparison
    // fails with a readable difference instead of dereferencing null.
    TuningControl::CBranch* const found = branch.empty() ? &tuning.GetRoot() : tuning.GetRoot().FindBranch(branch);
    if (!found)
        return names;
    // Names are taken in GetLeaves' order, which the tests compare against the order of the reads.
    for (const auto& [name, leaf] : found->GetLeaves())
        names.push_back(name);
    return names;
}
}  // namespace

TEST(PondFishTuningTest, EveryShippedKeyReachesItsField)
{
    TuningControl tuning;
    ASSERT_TRUE(tuning.LoadFile(FISH_CONTROL_FILE, 0));
    // A factor of 1 leaves left and right unscaled. Only top and bottom are checked here, and they
    // ignore the factor anyway.
    const PondFishSettings settings = ReadPondFishSettings(tuning, 1.0f);

    // The shipped file must match the code's defaults key by key. Each row pairs a default with
    // the field its key filled, and the row's name is printed when it differs.
    const FishSpeedSettings speed = DefaultSpeedSettings();
    const FishAnimationSettings animation = DefaultAnimationSettings();
    const struct
    {
        const char* name;
        float expected;
        float actual;
    } values[] = {
        {"Speed.Max", speed.Max, settings.Speed.Max},
        {"Speed.Min", speed.Min, settings.Speed.Min},
        {"Speed.Unvisible", speed.Unvisible, settings.Speed.Unvisible},
        {"Speed.AirPreFactor", speed.AirPreFactor, settings.Speed.AirPreFactor},
        {"Speed.AirMinFactor", speed.AirMinFactor, settings.Speed.AirMinFactor},
        {"Speed.AirAcelFactor", speed.AirAcelFactor, settings.Speed.AirAcelFactor},
        {"Speed.ResearchNoiseScale", speed.ResearchNoiseScale, settings.Speed.ResearchNoiseScale},
        {"Speed.ResearchNoiseFactor", speed.ResearchNoiseFactor, settings.Speed.ResearchNoiseFactor},
        {"Speed.BottomMinFactor", speed.BottomMinFactor, settings.Speed.BottomMinFactor},
        {"Speed.LiftingFactorDown", speed.LiftingFactorDown, settings.Speed.LiftingFactorDown},
        {"Speed.LiftingFactorUp", speed.LiftingFactorUp, settings.Speed.LiftingFactorUp},
        {"Animation.BodySpeedBase", animation.BodySpeedBase, settings.Animation.BodySpeedBase},
        {"Animation.AccelTime", animation.AccelTime, settings.Animation.AccelTime},
        {"Animation.MaxAbsAccel", animation.MaxAbsAccel, settings.Animation.MaxAbsAccel},
        {"Animation.GillsAnimAirFactor", animation.GillsAnimAirFactor, settings.Animation.GillsAnimAirFactor},
        {"Animation.GillsAirNoiseFactor", animation.GillsAirNoiseFactor, settings.Animation.GillsAirNoiseFactor},
        {"Animation.GillsAirNoiseScale", animation.GillsAirNoiseScale, settings.Animation.GillsAirNoiseScale},
        {"Animation.BodyBaseAmplitude", animation.BodyBaseAmplitude, settings.Animation.BodyBaseAmplitude},
        {"Animation.NoiseRotationAmplitude", animation.NoiseRotationAmplitude,
         settings.Animation.NoiseRotationAmplitude},
        {"Animation.NoiseRotationScale", animation.NoiseRotationScale, settings.Animation.NoiseRotationScale},
    };
    for (const auto& value : values)
        EXPECT_FLOAT_EQ(value.expected, value.actual) << value.name;
    // Vector fields are compared whole and exactly, element by element.
    EXPECT_EQ(animation.SpeedFactors, settings.Animation.SpeedFactors);
    EXPECT_EQ(animation.AccelFactors, settings.Animation.AccelFactors);
    EXPECT_EQ(animation.BodySpeedFactorsAmplitude, settings.Animation.BodySpeedFactorsAmplitude);
    EXPECT_EQ(animation.BodyAccelFactorsAmplitude, settings.Animation.BodyAccelFactorsAmplitude);

    const FishTrajectorySettings trajectory = DefaultTrajectorySettings();
    EXPECT_EQ(trajectory.MaxAngleA, settings.Trajectory.MaxAngleA);
    EXPECT_EQ(trajectory.MaxAngleB, settings.Trajectory.MaxAngleB);
    EXPECT_FLOAT_EQ(trajectory.ShadowVisibleDisplX, settings.Trajectory.ShadowVisibleDisplX);
    EXPECT_FLOAT_EQ(trajectory.ShadowVisibleDisplY, settings.Trajectory.ShadowVisibleDisplY);
    EXPECT_FLOAT_EQ(trajectory.VisibleSizeFactor, settings.Trajectory.VisibleSizeFactor);
    // Left and right are left out here; the rectangle test checks them against each aspect ratio.
    EXPECT_EQ(trajectory.VisibleRectTop, settings.Trajectory.VisibleRectTop);
    EXPECT_EQ(trajectory.VisibleRectBottom, settings.Trajectory.VisibleRectBottom);

    EXPECT_EQ(DefaultGoalSettings().Probabilities, settings.Goals.Probabilities);
    // The research points are fixed in code, not tuned, so only their count is checked.
    EXPECT_EQ(5u, settings.Goals.ResearchPoints.size());
    // These come from the root-level CameraPeriod and CameraChangePrepTime keys of the shipped
    // file.
    EXPECT_FLOAT_EQ(60.0f, settings.CameraPeriod);
    EXPECT_FLOAT_EQ(15.0f, settings.PreparationTime);
}

TEST(PondFishTuningTest, MissingKeysAreMadeInTheOrderOfTheReads)
{
    TuningControl tuning;
    // The tree starts empty, so every read creates its key; the expectation below shows that a
    // created key reads as 0.
    const PondFishSettings settings = ReadPondFishSettings(tuning, 1.0f);
    EXPECT_EQ(0.0f, settings.Speed.Max);
    // A weight of 0 keeps the least weight.
    EXPECT_EQ(std::vector<float>(3, 0.01f), settings.Goals.Probabilities);

    // Each case is one branch and the leaves it holds, in creation order; branches such as Acts
    // under Speed do not appear among a branch's leaves.
    const struct
    {
        std::vector<std::string> branch;
        std::vector<std::string> leaves;
    } cases[] = {
        {{"Fish", "Speed"}, {"Min", "Max", "Unvisible"}},
        {{"Fish", "Speed", "Acts", "Research"}, {"NoiseFactor", "NoiseScale"}},
        {{"Fish", "Animation", "Speed"}, {"AccelTime", "SpeedFactors", "MaxAbsAccel", "AccelFactors"}},
        {{"Fish", "Animation", "Body"}, {"BaseAmplitude", "SpeedFactorsAmplitude", "AccelFactorsAmplitude"}},
        {{"Fish", "Trajectory", "MaxAngles"}, {"B", "A"}},
        {{"Fish", "Trajectory", "Visible", "ShadowVisibleDispl"}, {"y", "x"}},
        {{"Fish", "Trajectory", "VisibleRect"}, {"bottom", "top", "left", "right"}},
        {{"Fish", "Goals", "Probabilities"}, {"Air", "Bottom", "Research"}},
        {{}, {"CameraPeriod", "CameraChangePrepTime"}},
    };
    for (const auto& c : cases)
    {
        // The first leaf's name identifies the failing case.
        SCOPED_TRACE(c.leaves.front());
        EXPECT_EQ(c.leaves, LeafNames(tuning, c.branch));
    }
}

// The step planner's search grows with the turn limits: a limit past half a circle reaches no new
// heading and only slows every step.
TEST(PondFishTuningTest, TurnLimitsAreKeptWithinHalfACircleWithALine)
{
    const struct
    {
        float tuned;
        int32_t expected;
        bool logged;
    } cases[] = {
        {25.0f, 25, false},
        {180.0f, 180, false},
        {1e5f, 180, true},
        {2e9f, 180, true},
        {3e9f, 180, true},
        {-12.0f, 0, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.tuned);
        // A fresh tree for each case, holding only the two limits set below.
        TuningControl tuning;
        *tuning.GetValuePointer("Fish.Trajectory.MaxAngles.A") = c.tuned;
        *tuning.GetValuePointer("Fish.Trajectory.MaxAngles.B") = c.tuned;
        // Made after the keys are set and just before the read, so the counts cover only this
        // read's warnings.
        const CLogCapture log;
        const PondFishSettings settings = ReadPondFishSettings(tuning, 1.0f);
        EXPECT_EQ(c.expected, settings.Trajectory.MaxAngleA);
        EXPECT_EQ(c.expected, settings.Trajectory.MaxAngleB);
        // Exactly one warning per out-of-range key, and none for an in-range value.
        EXPECT_EQ(c.logged ? 1u : 0u, log.Count("Warning: Fish.Trajectory.MaxAngles.A: the value ")) << log.Text();
        EXPECT_EQ(c.logged ? 1u : 0u, log.Count("Warning: Fish.Trajectory.MaxAngles.B: the value ")) << log.Text();
    }
}

TEST(PondFishTuningTest, TheRectangleWidensWithThePictureAndIsCutToWholeUnitsForTheFish)
{
    TuningControl tuning;
    ASSERT_TRUE(tuning.LoadFile(FISH_CONTROL_FILE, 0));
    // The shipped left and right are 850 and 610. At 16:9, 850 × 1.3339 becomes 1133 and 610 ×
    // 1.3339 becomes 813. At 1:1, 850 / 1.333 = 637.7 becomes 637 and 610 / 1.333 = 457.6 becomes
    // 457.
    const struct
    {
        float aspect;
        int32_t left;
        int32_t right;
    } cases[] = {
        // 850 and 610 times 1.3333334 / 1.333: a little over, cut back.
        {4.0f / 3.0f, 850, 610},
        {16.0f / 9.0f, 1133, 813},
        {1.0f, 637, 457},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.aspect);
        const float factor = FishAspectFactor(c.aspect);
        const PondFishSettings settings = ReadPondFishSettings(tuning, factor);
        EXPECT_EQ(c.left, settings.Trajectory.VisibleRectLeft);
        EXPECT_EQ(c.right, settings.Trajectory.VisibleRectRight);
        // Top and bottom stay 840 and 610 whatever the aspect ratio.
        EXPECT_EQ(840, settings.Trajectory.VisibleRectTop);
        EXPECT_EQ(610, settings.Trajectory.VisibleRectBottom);

        // The drawn rectangle keeps the fractions.
        const std::array<D3DXVECTOR3, 4> corners =
            VisibleRectCorners(settings.VisibleRect, factor, D3DXVECTOR3(100.0f, 200.0f, 5.0f), -500.0f);
        // Expected x values use the unrounded factor. The y values are the camera's 200 plus 840
        // and minus 610, and z is the given -500, not the camera's 5.
        const float expected[4][2] = {{100.0f - factor * 850, 1040.0f},
                                      {100.0f + factor * 610, 1040.0f},
                                      {100.0f + factor * 610, -410.0f},
                                      {100.0f - factor * 850, -410.0f}};
        for (size_t i = 0; i < corners.size(); ++i)
        {
            EXPECT_FLOAT_EQ(expected[i][0], corners[i].x) << i;
            EXPECT_FLOAT_EQ(expected[i][1], corners[i].y) << i;
            EXPECT_FLOAT_EQ(-500.0f, corners[i].z) << i;
        }
    }
}
