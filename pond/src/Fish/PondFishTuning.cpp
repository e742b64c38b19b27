/*
 * Reads the pond fish's tuning into one PondFishSettings. Tables pair each key with the field it
 * fills, and ReadPondFishSettings walks them in a fixed sequence: speed, animation, turn limits,
 * visibility, rectangle, then the goal weights and the two camera timings. That sequence matters,
 * because a tree that lacks the keys gets them created in the order they are read. The rectangle
 * is kept twice: as the tuned floats, which VisibleRectCorners draws from, and in the trajectory
 * settings, truncated to whole units with left and right scaled by the aspect factor. Each goal
 * weight is floored at 0.01.
 */
#include "PondFishTuning.h"

#include "Engine/Tuning/TuningFields.h"

namespace
{
// The fish's visible rectangle is tuned for a 4:3 picture.
constexpr float kTunedAspectRatio = 1.333f;
// Every goal type keeps a weight, so the chooser's sum is never 0.
constexpr double kMinGoalWeight = 0.01;

using Speed = FishSpeedSettings;
// Entries are read in table order, so a tree without them lists Min, Max and Unvisible under
// Fish.Speed in that order.
const TuningField<Speed> kSpeedKeys[] = {
    {"Fish.Speed.Min", &Speed::Min},
    {"Fish.Speed.Max", &Speed::Max},
    {"Fish.Speed.Unvisible", &Speed::Unvisible},
    {"Fish.Speed.Acts.Air.PreFactor", &Speed::AirPreFactor},
    {"Fish.Speed.Acts.Air.MinFactor", &Speed::AirMinFactor},
    {"Fish.Speed.Acts.Air.AcelFactor", &Speed::AirAcelFactor},
    {"Fish.Speed.Acts.Research.NoiseFactor", &Speed::ResearchNoiseFactor},
    {"Fish.Speed.Acts.Research.NoiseScale", &Speed::ResearchNoiseScale},
    {"Fish.Speed.Acts.Bottom.MinFactor", &Speed::BottomMinFactor},
    {"Fish.Speed.Lifting.FactorDown", &Speed::LiftingFactorDown},
    {"Fish.Speed.Lifting.FactorUp", &Speed::LiftingFactorUp},
};

using Animation = FishAnimationSettings;
// Body.Speed.Base is read between the Speed keys but lands in its own branch, so
// Fish.Animation.Speed still gets AccelTime, SpeedFactors, MaxAbsAccel and AccelFactors, in that
// order.
const TuningField<Animation> kAnimationKeys[] = {
    {"Fish.Animation.Speed.AccelTime", &Animation::AccelTime},
    {"Fish.Animation.Speed.SpeedFactors", &Animation::SpeedFactors},
    {"Fish.Animation.Body.Speed.Base", &Animation::BodySpeedBase},
    {"Fish.Animation.Speed.MaxAbsAccel", &Animation::MaxAbsAccel},
    {"Fish.Animation.Speed.AccelFactors", &Animation::AccelFactors},
    {"Fish.Animation.Gills.AnimAirFactor", &Animation::GillsAnimAirFactor},
    {"Fish.Animation.Gills.AirNoiseFactor", &Animation::GillsAirNoiseFactor},
    {"Fish.Animation.Gills.AirNoiseScale", &Animation::GillsAirNoiseScale},
    {"Fish.Animation.Body.BaseAmplitude", &Animation::BodyBaseAmplitude},
    {"Fish.Animation.Body.SpeedFactorsAmplitude", &Animation::BodySpeedFactorsAmplitude},
    {"Fish.Animation.Body.AccelFactorsAmplitude", &Animation::BodyAccelFactorsAmplitude},
    {"Fish.Animation.NoiseRotationAmplitude", &Animation::NoiseRotationAmplitude},
    {"Fish.Animation.NoiseRotationScale", &Animation::NoiseRotationScale},
};

// The trajectory's keys in three tables, read one after the other: the turn limits in whole
// degrees, the visibility's values, then the rectangle.
using Trajectory = FishTrajectorySettings;
// A turn past half a circle reaches no new heading, and the step planner's search grows with the
// limits.
constexpr int32_t kWidestTurnLimit = 180;
// Each limit is clamped to 0..180 with a logged warning when it is out of range: 25 stays 25, 1e5
// becomes 180 and -12 becomes 0. B comes first, so a new tree lists B before A.
const TuningCount<Trajectory> kTurnLimitKeys[] = {
    {"Fish.Trajectory.MaxAngles.B", &Trajectory::MaxAngleB, 0, kWidestTurnLimit},
    {"Fish.Trajectory.MaxAngles.A", &Trajectory::MaxAngleA, 0, kWidestTurnLimit},
};
// y is read before x, which is the order a new tree gets them in.
const TuningField<Trajectory> kVisibilityKeys[] = {
    {"Fish.Trajectory.Visible.SizeFactor", &Trajectory::VisibleSizeFactor},
    {"Fish.Trajectory.Visible.ShadowVisibleDispl.y", &Trajectory::ShadowVisibleDisplY},
    {"Fish.Trajectory.Visible.ShadowVisibleDispl.x", &Trajectory::ShadowVisibleDisplX},
};
// These keys fill the tuned floats only; ReadPondFishSettings then derives the trajectory's
// whole-unit copy from them.
const TuningField<FishVisibleRect> kVisibleRectKeys[] = {
    {"Fish.Trajectory.VisibleRect.bottom", &FishVisibleRect::Bottom},
    {"Fish.Trajectory.VisibleRect.top", &FishVisibleRect::Top},
    {"Fish.Trajectory.VisibleRect.left", &FishVisibleRect::Left},
    {"Fish.Trajectory.VisibleRect.right", &FishVisibleRect::Right},
};

// The weights are pushed in this order, so Probabilities[0] is Air, [1] is Bottom and [2] is
// Research.
const char* const kGoalWeightKeys[] = {"Fish.Goals.Probabilities.Air", "Fish.Goals.Probabilities.Bottom",
                                       "Fish.Goals.Probabilities.Research"};

int32_t Truncated(float value)
{
    // The cast drops the fraction toward zero, so 1133.8 gives 1133 and -0.7 gives 0.
    return static_cast<int32_t>(value);
}
}  // namespace

float FishAspectFactor(float aspectRatio)
{
    // The constant sits just below 4/3, so a true 4:3 picture gives about 1.00025 rather than 1. A
    // 16:9 picture gives about 1.3339.
    return aspectRatio / kTunedAspectRatio;
}

FishGoalSettings ReadFishGoals(TuningControl& tuning)
{
    FishGoalSettings goals;
    // The five research points are fixed here and are not read from the tuning.
    goals.ResearchPoints = {D3DXVECTOR3(0.5f, 0.5f, 0.5f), D3DXVECTOR3(0.7f, 0.5f, 0.5f),
                            D3DXVECTOR3(0.5f, 0.4f, 0.6f), D3DXVECTOR3(0.3f, 0.4f, 0.6f),
                            D3DXVECTOR3(0.35f, 0.6f, 0.3f)};
    for (const char* key : kGoalWeightKeys)
    {
        const float v = tuning.ReadValue(key);
        // The comparison is done in double. A weight of 0.01 or less, including the 0 of a newly
        // created key or a negative value, becomes 0.01f; a weight of 0.5 stays 0.5.
        goals.Probabilities.push_back(static_cast<double>(v) > kMinGoalWeight ? v : static_cast<float>(kMinGoalWeight));
    }
    return goals;
}

PondFishSettings ReadPondFishSettings(TuningControl& tuning, float aspectFactor)
{
    PondFishSettings settings;
    // This call sequence fixes the order in which missing keys are created. Moving a call reorders
    // a saved control file.
    ReadTuningFields(tuning, kSpeedKeys, settings.Speed);
    ReadTuningFields(tuning, kAnimationKeys, settings.Animation);
    ReadTuningFields(tuning, kTurnLimitKeys, settings.Trajectory);
    ReadTuningFields(tuning, kVisibilityKeys, settings.Trajectory);
    ReadTuningFields(tuning, kVisibleRectKeys, settings.VisibleRect);
    const FishVisibleRect& rect = settings.VisibleRect;
    // Top and bottom ignore the aspect factor. Left and right are scaled before truncation: with a
    // left of 850 at 16:9, 850 × 1.3339 = 1133.8, which becomes 1133.
    settings.Trajectory.VisibleRectBottom = Truncated(rect.Bottom);
    settings.Trajectory.VisibleRectTop = Truncated(rect.Top);
    settings.Trajectory.VisibleRectLeft = Truncated(aspectFactor * rect.Left);
    settings.Trajectory.VisibleRectRight = Truncated(aspectFactor * rect.Right);
    settings.Goals = ReadFishGoals(tuning);
    // These two keys sit at the tree's root, outside "Fish.", and are read last.
    settings.CameraPeriod = tuning.ReadValue("CameraPeriod");
    settings.PreparationTime = tuning.ReadValue("CameraChangePrepTime");
    return settings;
}

std::array<D3DXVECTOR3, 4> VisibleRectCorners(const FishVisibleRect& rect, float aspectFactor,
                                              const D3DXVECTOR3& camera, float z)
{
    // Left and Bottom are distances from the camera, not coordinates. With the camera at y 200, a
    // top of 840 gives 1040 and a bottom of 610 gives -410. The corners keep their fractions, and
    // z is the given height, not the camera's.
    const float left = camera.x - aspectFactor * rect.Left;
    const float right = camera.x + aspectFactor * rect.Right;
    const float top = camera.y + rect.Top;
    const float bottom = camera.y - rect.Bottom;
    return {D3DXVECTOR3(left, top, z), D3DXVECTOR3(right, top, z), D3DXVECTOR3(right, bottom, z),
            D3DXVECTOR3(left, bottom, z)};
}
