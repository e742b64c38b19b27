// The fish motion's questions about its path: which goal and stage a path distance belongs to, how
// far into it, the pose with the goal's heading bias and whether the fish is about to dive.
#include "FishMotion.h"

#include <algorithm>
#include <cmath>

namespace
{
// A stored length from here up is a stage not yet booked.
constexpr float kOpenFrom = 1e24f;
// A stay booked as 0, when an approach ran out, counts as no stay.
constexpr double kLeastStay = 1e-5;
constexpr double kLeastWeight = 0.001;
}  // namespace

// Walks approach(0), stay(0), approach(1), ... adding booked lengths until the sum passes
// distance. For example, with approach 100 and stay 200, distance 150 passes at the stay: goal 0,
// stage 1, End 300, Length 200.
CFishMotion::StageSpot CFishMotion::FindStage(float distance, bool openCountsZero, EFishErrorLine outsideLine) const
{
    StageSpot spot;
    float sum = 0;
    const int32_t count = GoalCount();
    for (int32_t goal = 0; goal < count; ++goal)
        for (int32_t stage = 0; stage < 2; ++stage)
        {
            float length = 0;
            // Goals beyond the booked list, such as goals set without a Reset, log and count as
            // length 0.
            if (goal < static_cast<int32_t>(m_StageLengths.size()))
            {
                const StageLength& lengths = m_StageLengths[static_cast<size_t>(goal)];
                length = stage == 0 ? lengths.Approach : lengths.Stay;
            }
            else
                LogFishError(outsideLine);
            spot.Goal = goal;
            spot.Stage = stage;
            // If open stages do not count as zero, an open stage ends the walk and holds every
            // later distance. If they do count as zero, the walk goes on past it.
            if (length >= kOpenFrom)
            {
                if (!openCountsZero)
                {
                    spot.End = sum;
                    spot.Length = length;
                    spot.Open = true;
                    return spot;
                }
                length = 0;
            }
            sum += length;
            // The comparison is strict, so a distance exactly at a stage's end belongs to the next
            // stage.
            if (sum > distance)
            {
                spot.End = sum;
                spot.Length = length;
                return spot;
            }
        }
    // Past every booked stage, the result is reported as the last goal's stay.
    spot.Goal = count - 1;
    spot.Stage = 1;
    spot.End = sum;
    spot.Past = true;
    return spot;
}

GoalStage CFishMotion::GetGoalStage(float distance, bool tent) const
{
    if (GoalCount() == 0)
    {
        LogFishError(kFishLineStageWithoutGoals);
        return {};
    }
    const StageSpot spot = FindStage(distance, false, kFishLineWalkGoalOutside);
    GoalStage result;
    result.Goal = &(*m_pGoals)[static_cast<size_t>(spot.Goal)];
    if (spot.Past || spot.Stage == 0)
        return result;
    if (spot.Open || !tent)
        result.Weight = 1.0f;
    else
        result.Weight = 1.0f - std::fabs(spot.End - spot.Length / 2 - distance) * 2 / spot.Length;
    return result;
}

float CFishMotion::GetStageFraction(float distance, bool allowApproach) const
{
    if (GoalCount() == 0)
    {
        LogFishError(kFishLineFractionWithoutGoals);
        return 0;
    }
    const StageSpot spot = FindStage(distance, false, kFishLineWalkGoalOutside);
    if (spot.Open || spot.Past || (spot.Stage == 0 && !allowApproach))
        return 0;
    // For example, distance 150 in the stay 100..300 gives (150 - 100) / 200 = 0.25.
    return (distance - (spot.End - spot.Length)) / spot.Length;
}

float CFishMotion::GetStageElapsed() const
{
    float sum = 0;
    // Adds the booked stages before the current one, skipping open ones, so the result is the path
    // swum since the current stage began.
    for (int32_t goal = 0; goal <= m_GoalIndex; ++goal)
        for (int32_t stage = 0; stage < 2; ++stage)
        {
            if (goal == m_GoalIndex && stage >= m_Stage)
                break;
            if (goal >= static_cast<int32_t>(m_StageLengths.size()))
            {
                LogFishError(kFishLineElapsedGoalOutside);
                continue;
            }
            const StageLength& lengths = m_StageLengths[static_cast<size_t>(goal)];
            const float length = stage == 0 ? lengths.Approach : lengths.Stay;
            if (length < kOpenFrom)
                sum += length;
        }
    const float elapsed = m_pTrajectory->GetEndDistance() - sum;
    if (elapsed < 0)
        LogFishError(kFishLineNegativeElapsed);
    return elapsed;
}

bool CFishMotion::HasStayLength(float distance) const
{
    if (GoalCount() == 0)
    {
        LogFishError(kFishLineStayLengthWithoutGoals);
        return false;
    }
    // Open stages count as 0 here, so the walk runs on to the goal whose booked lengths hold the
    // distance.
    const StageSpot spot = FindStage(distance, true, kFishLineElapsedGoalOutside);
    if (spot.Goal >= static_cast<int32_t>(m_StageLengths.size()))
        return false;
    return m_StageLengths[static_cast<size_t>(spot.Goal)].Stay > kLeastStay;
}

PointDir CFishMotion::GetBiasedPose(float distance, bool tent)
{
    PointDir pose = m_pTrajectory->GetPoseAt(distance);
    const GoalStage stage = GetGoalStage(distance, tent);
    if (!stage.Goal)
        return pose;
    // The weight scales the goal's heading bias before the result is normalised again: weight 0
    // leaves the heading unchanged, and weight 1 adds the full bias.
    const D3DXVECTOR3 biased = pose.Dir + stage.Weight * stage.Goal->HeadingBias;
    D3DXVec3Normalize(&pose.Dir, &biased);
    return pose;
}

float CFishMotion::GetHeightChange(float distance, float window)
{
    const double end = m_pTrajectory->GetEndDistance() - kPathEndMargin;
    float ahead = distance + window;
    // The point ahead is kept kPathEndMargin short of the end. The point behind stops at 0.
    if (!(ahead < end))
        ahead = static_cast<float>(end);
    const float behind = std::max(distance - window, 0.0f);
    return m_pTrajectory->GetPoseAt(ahead).Point.z - m_pTrajectory->GetPoseAt(behind).Point.z;
}

bool CFishMotion::IsSurfacing(float distance, float window, float threshold)
{
    const GoalStage stage = GetGoalStage(distance, true);
    float stageEnd = 0;
    if (GoalCount() == 0)
        LogFishError(kFishLineSurfacingWithoutGoals);
    else
    {
        // The height change is read at the end of the stage that distance falls in (or the path's
        // end when past every stage), so it reflects how that stage finishes.
        const StageSpot spot = FindStage(distance, true, kFishLineWalkGoalOutside);
        stageEnd = spot.Past ? m_pTrajectory->GetEndDistance() : spot.End;
    }
    if (m_bSurfacingLatch)
        return true;
    const float dz = GetHeightChange(stageEnd, window);
    // For example, a 45 degree dive with window 50 drops about 70.7 over 100, so -dz/window is
    // about 1.41, above a threshold of 0.3.
    m_bSurfacingLatch = -dz / window > threshold && stage.Weight > kLeastWeight && stage.Goal &&
                        stage.Goal->Type == kFishGoalAir;
    return m_bSurfacingLatch;
}
