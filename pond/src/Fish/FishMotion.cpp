// The course of one fish: start point, planning steps through the goals' stages, and the marks of
// the path in the region's grid.
#include "FishMotion.h"

#include "Engine/Scene/Graph/Object.h"
#include "Engine/Utils/FloatMath.h"
#include "Engine/Utils/RandomSource.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
constexpr float kRadiansToDegrees = 57.2957764f;
constexpr int32_t kStartTries = 10;
// Once the second half of an Air stay begins the fish asks for a dive of 35 to 55 degrees.
constexpr double kDiveFromStayShare = 0.5;
constexpr float kDiveLeast = 35.0f;
constexpr float kDiveMost = 55.0f;
constexpr double kLeastDive = 0.001;
// At the surface the steps are at most this share of the stay long.
constexpr double kAirStepFactor = 0.45;

// asin of a value that rounding may have carried just beyond 1.
float ASinClamped(float x)
{
    return ASinF(std::max(-1.0f, std::min(x, 1.0f)));
}
}  // namespace

// The trajectory is created before Reset runs, because Reset clears it. With no goals or grid set
// yet, Reset books no stage lengths, skips marking and sets the target to the origin.
CFishMotion::CFishMotion() : m_pTrajectory(std::make_unique<FishTrajectory>())
{
    Reset();
}

int32_t CFishMotion::GoalCount() const
{
    // Without a goal list there are no goals, so CurrentGoal, NewTarget and IsGoalAttained all
    // fall back to their no-goal results.
    return m_pGoals ? static_cast<int32_t>(m_pGoals->size()) : 0;
}

const FishGoal* CFishMotion::CurrentGoal() const
{
    // m_GoalIndex runs one past the last goal once every stay is booked. A null result then means
    // the fish is swimming out of the picture.
    if (m_GoalIndex < 0 || m_GoalIndex >= GoalCount())
        return nullptr;
    return &(*m_pGoals)[static_cast<size_t>(m_GoalIndex)];
}

void CFishMotion::Reset()
{
    // Marks must be cleared before the trajectory is emptied, because MarkTrajectory(false) also
    // walks the current path's sample distances.
    m_bFinished = false;
    MarkTrajectory(false);
    m_pTrajectory->Clear();
    m_GoalIndex = 0;
    m_Stage = 0;
    // Every goal starts with an open approach and an open stay. The list is sized by the goal
    // count at this moment, which is why a new goal list needs a Reset.
    m_StageLengths.assign(static_cast<size_t>(GoalCount()), StageLength{kOpenStageLength, kOpenStageLength});
    // The target depends on m_GoalIndex, so it is drawn only after the index is back at goal 0's
    // approach.
    m_Target = NewTarget();
    m_bSurfacingLatch = false;
}

void CFishMotion::Advance()
{
    // A finished path stays as it is: a further step only logs and changes nothing.
    if (m_bFinished)
    {
        LogFishError(kFishLineAdvanceWhenFinished);
        return;
    }
    if (!m_pTrajectory->IsEmpty())
        PlanNextPoint();
    else
        PlaceStart();
}

void CFishMotion::FollowPath(std::vector<D3DXVECTOR3> points)
{
    // Reset clears the old marks and opens every stage. The given points then become the path, and
    // finishing at once keeps Advance from planning past them.
    Reset();
    m_pTrajectory->Build(std::move(points));
    MarkTrajectory(true);
    m_bFinished = true;
}

void CFishMotion::PlaceStart()
{
    if (!m_pGrid)
        return;
    // The start is drawn inside the region shrunk on every side by the largest body dimension.
    // Minimize and Maximize keep lo below hi even when that margin exceeds half the region. For
    // example, x bounds -1000..1000 with a margin of 60 give -940..940.
    const float margin = std::max(std::max(m_BodySize.x, m_BodySize.y), m_BodySize.z);
    const D3DXVECTOR3 inner = m_pGrid->GetBoundsMin() + D3DXVECTOR3(margin, margin, margin);
    const D3DXVECTOR3 outer = m_pGrid->GetBoundsMax() - D3DXVECTOR3(margin, margin, margin);
    D3DXVECTOR3 lo;
    D3DXVECTOR3 hi;
    D3DXVec3Minimize(&lo, &inner, &outer);
    D3DXVec3Maximize(&hi, &inner, &outer);
    for (int32_t attempt = 0; attempt < kStartTries; ++attempt)
    {
        D3DXVECTOR3 point;
        // The order of the random draws is z, then y, then x; the tests reproduce this sequence.
        point.z = RandomRange(lo.z, hi.z);
        point.y = RandomRange(lo.y, hi.y);
        point.x = RandomRange(lo.x, hi.x);
        // Only a point out of sight is taken, so a fish never starts inside the picture. If all
        // ten tries fall in sight, the path stays empty and the next Advance tries again. Without
        // a camera every point counts as in sight, so no start is ever placed.
        if (!IsInVisibleRect(point))
        {
            m_pTrajectory->Build({point});
            return;
        }
    }
}

void CFishMotion::PlanNextPoint()
{
    // The marks written last are cleared before the step and the grown path is marked after it.
    // The stage booked by this step changes the biased poses, and with them the boxes.
    MarkTrajectory(false);
    const PointDir end = m_pTrajectory->GetEndPose();
    const FishGoal* goal = CurrentGoal();
    const StepRequest request = SteerTowardsTarget(end, goal);
    PointDir out;
    // With no grid, or when the planner finds no step, the whole course is dropped. Reset empties
    // the path, and the next Advance places a new start.
    if (!m_pGrid || !m_pGrid->PlanStep(out, end, m_BodySize, m_AheadFraction, request.MaxStep, request.YawLimit,
                                       request.PitchLimit, request.YawBias, request.PitchBias))
    {
        Reset();
        return;
    }
    m_pTrajectory->AppendPoint(out.Point);
    MarkTrajectory(true);
    // The stage is booked only after the point is appended, so the elapsed length includes this
    // step.
    AdvanceStage(out, goal);
}

CFishMotion::StepRequest CFishMotion::SteerTowardsTarget(const PointDir& end, const FishGoal* goal) const
{
    // Field order: no yaw or pitch wanted, the settings' two angle limits, and an open longest
    // step.
    StepRequest request{0, 0, m_Settings.MaxAngleA, m_Settings.MaxAngleB, kOpenStageLength};
    if (!goal)
        return request;
    const bool airStay = m_Stage == 1 && goal->Type == kFishGoalAir;
    float dive = 0;
    // For example, with a stay of 200 the dive is asked for once more than 100 of the stay has
    // been swum.
    if (airStay && GetStageElapsed() > goal->StayLength * kDiveFromStayShare)
        dive = RandomRange(kDiveLeast, kDiveMost);

    D3DXVECTOR3 toTarget = m_Target - end.Point;
    D3DXVec3Normalize(&toTarget, &toTarget);
    // This is the z part of the cross product of heading and target direction, so its sign tells
    // which side the target lies on. For example, a heading of (1,0,0) and a target direction of
    // (0,1,0) give 1, a yaw bias of about 90 degrees.
    const float turn = end.Dir.x * toTarget.y - end.Dir.y * toTarget.x;
    request.YawBias = static_cast<int32_t>(ASinClamped(turn) * kRadiansToDegrees);
    // The difference of the two elevation angles, made positive (a turn down) when the heading
    // climbs more than the target direction. For example, a level heading with the target 30
    // degrees below gives +30.
    const float sign = end.Dir.z > toTarget.z ? 1.0f : -1.0f;
    const int32_t pitch =
        static_cast<int32_t>(std::fabs(ASinClamped(end.Dir.z) - ASinClamped(toTarget.z)) * sign * kRadiansToDegrees);
    // A drawn dive is always above kLeastDive, so it replaces the pitch towards the target;
    // outside the dive window dive stays 0 and the target pitch is used.
    request.PitchBias = dive > kLeastDive ? static_cast<int32_t>(dive) : pitch;
    if (airStay)
    {
        // At the surface the fish swims straight on.
        request.MaxStep = static_cast<float>(goal->StayLength * kAirStepFactor);
        request.YawBias = 0;
        request.YawLimit = 0;
    }
    return request;
}

void CFishMotion::AdvanceStage(const PointDir& out, const FishGoal* goal)
{
    // The elapsed length is taken before any stage change, so it measures the stage that this step
    // may end.
    const float elapsed = GetStageElapsed();
    if (m_GoalIndex < 0)
    {
        LogFishError(kFishLineNegativeGoalIndex);
        return;
    }
    if (!goal)
        LeaveTheView(out, elapsed);
    else if (m_Stage == 0)
        AdvanceApproach(*goal, elapsed);
    else
        AdvanceStay(*goal, elapsed);
}

void CFishMotion::LeaveTheView(const PointDir& out, float elapsed)
{
    // The first step that ends out of sight closes the path with one more point, one heading
    // vector further on, and stops the planning.
    if (!IsInVisibleRect(out.Point))
    {
        m_pTrajectory->AppendPoint(out.Point + out.Dir);
        m_bFinished = true;
    }
    else if (elapsed > m_GiveUpLength)
        Reset();
}

void CFishMotion::AdvanceApproach(const FishGoal& goal, float elapsed)
{
    // Reaching the target books the approach length. NextStage then keeps the goal index while
    // moving to the stay, and a fresh target is drawn around the same goal.
    if (IsGoalAttained())
    {
        SetStageLength(elapsed);
        NextStage();
        m_Target = NewTarget();
    }
    else if (elapsed > goal.MaxApproach)
    {
        // Out of reach: the goal is skipped with an empty stay.
        SetStageLength(elapsed);
        // The second NextStage moves from the empty stay to the next goal's approach. Because the
        // stay is booked as 0, HasStayLength reports no stay for this goal.
        NextStage();
        SetStageLength(0);
        NextStage();
        m_Target = NewTarget();
    }
}

void CFishMotion::AdvanceStay(const FishGoal& goal, float elapsed)
{
    // A stay ends by path length, not by reaching a target. Reaching one only draws another, so
    // the fish wanders around the goal.
    if (elapsed > goal.StayLength)
    {
        SetStageLength(elapsed);
        NextStage();
        m_Target = NewTarget();
    }
    else if (IsGoalAttained())
        m_Target = NewTarget();
}

void CFishMotion::SetStageLength(float length)
{
    if (m_GoalIndex < 0 || m_GoalIndex >= static_cast<int32_t>(m_StageLengths.size()))
    {
        LogFishError(kFishLineStageLengthGoalOutside);
        return;
    }
    StageLength& lengths = m_StageLengths[static_cast<size_t>(m_GoalIndex)];
    (m_Stage == 0 ? lengths.Approach : lengths.Stay) = length;
}

void CFishMotion::NextStage()
{
    // Stage alternates 0,1,0,1, and the goal index moves on only when a stay ends. For example,
    // goal 0's stay is followed by goal 1's approach.
    if (m_Stage == 1)
        ++m_GoalIndex;
    m_Stage ^= 1;
}

D3DXVECTOR3 CFishMotion::NewTarget() const
{
    // Each axis is the goal's normalised target plus a uniform jitter within ±jitter, clamped to
    // 0..1 and then mapped into the region. For example, x 0.5, jitter 0.1 and a draw of 0.75 give
    // 0.55, which is x 100 in bounds -1000..1000.
    const FishGoal* goal = CurrentGoal();
    if (!goal)
        return D3DXVECTOR3(0, 0, 0);
    D3DXVECTOR3 normalised;
    float* axes[3] = {&normalised.x, &normalised.y, &normalised.z};
    const float targets[3] = {goal->Target.x, goal->Target.y, goal->Target.z};
    const float jitters[3] = {goal->TargetJitter.x, goal->TargetJitter.y, goal->TargetJitter.z};
    for (int axis = 0; axis < 3; ++axis)
    {
        const float value = targets[axis] + (2.0f * RandomRange(0.0f, 1.0f) - 1.0f) * jitters[axis];
        *axes[axis] = std::max(0.0f, std::min(value, 1.0f));
    }
    return ToRegion(normalised);
}

D3DXVECTOR3 CFishMotion::ToRegion(const D3DXVECTOR3& normalised) const
{
    if (!m_pGrid)
        return D3DXVECTOR3(0, 0, 0);
    const D3DXVECTOR3& lo = m_pGrid->GetBoundsMin();
    const D3DXVECTOR3 extent = m_pGrid->GetBoundsMax() - lo;
    return D3DXVECTOR3(lo.x + extent.x * normalised.x, lo.y + extent.y * normalised.y, lo.z + extent.z * normalised.z);
}

bool CFishMotion::IsGoalAttained() const
{
    const FishGoal* goal = CurrentGoal();
    if (!goal || !m_pGrid)
        return false;
    const D3DXVECTOR3 point = m_pTrajectory->GetEndPose().Point;
    const D3DXVECTOR3 extent = m_pGrid->GetBoundsMax() - m_pGrid->GetBoundsMin();
    // Every axis must lie within its tolerance, taken as a share of the region's extent. Because
    // the comparison is strict, a tolerance of 0 is never met.
    return goal->AttainTolerance.x > std::fabs(point.x - m_Target.x) / extent.x &&
           goal->AttainTolerance.y > std::fabs(point.y - m_Target.y) / extent.y &&
           goal->AttainTolerance.z > std::fabs(point.z - m_Target.z) / extent.z;
}

bool CFishMotion::IsInVisibleRect(const D3DXVECTOR3& point) const
{
    if (!m_pRegionCamera)
        return true;
    const float* centre = m_pRegionCamera->GetWorldPosition();
    // All bounds are open. For example, with the camera at x 0, left 850 and right 610, x -849 is
    // inside, while -850 and 610 are not.
    return centre[0] - static_cast<float>(m_Settings.VisibleRectLeft) < point.x &&
           point.x < centre[0] + static_cast<float>(m_Settings.VisibleRectRight) &&
           centre[1] - static_cast<float>(m_Settings.VisibleRectBottom) < point.y &&
           point.y < centre[1] + static_cast<float>(m_Settings.VisibleRectTop);
}

GridBox CFishMotion::BodyBoxAt(float distance)
{
    // Like every reader of the path, marking keeps 0.2 from its end: a start piece shorter than the
    // pose's look-ahead (two start points drawn less than 0.1 apart) would look past the end.
    const double last = m_pTrajectory->GetEndDistance() - kPathEndMargin;
    if (distance > last)
        distance = static_cast<float>(last);
    // The pose carries the full heading bias (no tent), so the box follows the turned heading of a
    // stay.
    return GetBodyBox(GetBiasedPose(distance, false), m_BodySize, m_AheadFraction);
}

void CFishMotion::MarkTrajectory(bool mark)
{
    if (!m_pGrid)
        return;
    // The boxes of a path depend on the stages booked, which change between marking and clearing:
    // the boxes last marked are cleared as they were, then those of the path as it is now.
    if (!mark)
    {
        // The stored boxes are cleared exactly as they were written, whatever the stage booking is
        // now.
        for (const GridBox& box : m_MarkedBoxes)
            m_pGrid->MarkBox(box, false, false);
        m_MarkedBoxes.clear();
    }
    // Samples from distance 0 are walked both when marking and when clearing. When clearing, this
    // also clears the boxes that the current booking gives.
    m_pTrajectory->CollectSampleDistances(0, m_Samples);
    for (const float distance : m_Samples)
    {
        const GridBox box = BodyBoxAt(distance);
        m_pGrid->MarkBox(box, mark, false);
        if (mark)
            m_MarkedBoxes.push_back(box);
    }
}

void CFishMotion::UpdateMarks(float distance)
{
    if (m_pTrajectory->IsEmpty())
    {
        // Nothing of this fish is marked.
        LogFishError(kFishLineMarksOnEmptyPath);
        return;
    }
    if (!m_pGrid)
        return;
    // The distance is a body length (m_BodySize.x) behind the fish, kept above 0. For example,
    // distance 100 with length 60 gives 40; distance 30 gives 0.0001, which lies in the first
    // piece.
    const float behind = static_cast<float>(std::max(static_cast<double>(distance) - m_BodySize.x, 0.0001));
    const std::vector<FishPathSegment>& pieces = m_pTrajectory->GetSegments();
    // Only the box at the start of the piece behind is freed. The boxes from the fish's distance
    // onward are then marked again.
    m_pGrid->MarkBox(BodyBoxAt(pieces[m_pTrajectory->FindSegment(behind)].StartDistance), false, false);
    m_pTrajectory->CollectSampleDistances(distance, m_Samples);
    for (const float sample : m_Samples)
        m_pGrid->MarkBox(BodyBoxAt(sample), true, false);
}
