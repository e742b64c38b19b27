// The fish motion: start placement, the booking of the goals' stages while planning, the queries by
// path distance and the numbered lines of inconsistent calls.
#include "FishMotion.h"

#include "GridCells.h"
#include "LcgRandom.h"
#include "LogCapture.h"

#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Graph/GeometryHelpers.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Every test goal has a jitter of 0.1 per axis. Only Air goals get a heading bias, 3.5 along z.
FishGoal Goal(int32_t type, const D3DXVECTOR3& target, const D3DXVECTOR3& tolerance, float maxApproach,
              float stayLength)
{
    FishGoal goal;
    goal.Type = type;
    goal.Target = target;
    goal.TargetJitter = D3DXVECTOR3(0.1f, 0.1f, 0.1f);
    goal.AttainTolerance = tolerance;
    goal.HeadingBias = type == kFishGoalAir ? D3DXVECTOR3(0, 0, 3.5f) : D3DXVECTOR3(0, 0, 0);
    goal.MaxApproach = maxApproach;
    goal.StayLength = stayLength;
    return goal;
}

// A tolerance of two region extents is met anywhere in the region. A tolerance of 0 is never met,
// because the comparison is strict.
const D3DXVECTOR3 kAnywhere(2, 2, 2);
const D3DXVECTOR3 kNowhere(0, 0, 0);

// A region of 2000 x 2000 x 500 around a camera at (0, 0, 1000), open water.
class FishMotionTest : public ::testing::Test
{
protected:
    FishMotionTest() : camera("Camera01")
    {
        D3DXMATRIX place;
        D3DXMatrixTranslation(&place, 0, 0, 1000);
        camera.SetWorldMatrix(place);
        // The camera above the region's middle puts the visible rectangle's centre at x 0, y 0.
        grid.Setup({{-1000, -1000, -500}, {1000, 1000, 0}}, D3DXVECTOR3(17, 17, 17));
        settings.MaxAngleA = 25;
        settings.MaxAngleB = 12;
        settings.VisibleRectLeft = 850;
        settings.VisibleRectTop = 840;
        settings.VisibleRectRight = 610;
        settings.VisibleRectBottom = 610;
    }

    // Settings, region and goals are set before Reset, because Reset sizes the stage lengths from
    // the goal list and draws the first target.
    void Start(std::vector<FishGoal> list, const FishTrajectorySettings& with)
    {
        goals = std::move(list);
        motion.SetSettings(with);
        motion.SetRegion(&grid, &camera);
        motion.SetGoals(&goals);
        motion.Reset();
    }
    void Start(std::vector<FishGoal> list) { Start(std::move(list), settings); }

    // Plans until the goal index or stage moves on; the elapsed length when it did.
    float AdvanceUntilStageChanges(int limit = 500)
    {
        const int32_t goal = motion.GetGoalIndex();
        const uint8_t stage = motion.GetStage();
        // The stage check runs after each single step, so the returned length is the path length
        // of the step that booked the stage.
        for (int step = 0; step < limit; ++step)
        {
            motion.Advance();
            if (motion.GetGoalIndex() != goal || motion.GetStage() != stage)
                return motion.GetTrajectory().GetEndDistance();
        }
        ADD_FAILURE() << "the stage never changed";
        return 0;
    }

    Camera camera;
    CAquaStaticGrid grid;
    FishTrajectorySettings settings;
    std::vector<FishGoal> goals;
    CFishMotion motion;
};
}  // namespace

TEST_F(FishMotionTest, WithoutACameraEveryPointIsInSightAndNoCourseStarts)
{
    goals = {Goal(kFishGoalBottom, {0.5f, 0.5f, 0}, kAnywhere, 2000, 900)};
    motion.SetSettings(settings);
    motion.SetRegion(&grid, nullptr);
    motion.SetGoals(&goals);
    motion.Reset();
    // Without a camera every point counts as in sight. Each Advance therefore rejects all its
    // start tries, the path stays empty, and the course never finishes.
    EXPECT_TRUE(motion.IsInVisibleRect({1e9f, -1e9f, 0}));
    for (int step = 0; step < 20; ++step)
        motion.Advance();
    EXPECT_TRUE(motion.GetTrajectory().IsEmpty());
    EXPECT_FALSE(motion.IsFinished());
}

TEST_F(FishMotionTest, TheVisibleRectangleIsOpenAroundTheCamera)
{
    Start({});
    const struct
    {
        D3DXVECTOR3 point;
        bool inside;
    } cases[] = {
        {{0, 0, -300}, true},         {{-849, 839, 0}, true},  {{-850, 0, 0}, false}, {{609, 0, 0}, true},
        {{610, 0, 0}, false},         {{0, 840, 0}, false},    {{0, -610, 0}, false}, {{0, -609, 5000}, true},
    };
    // x must lie strictly between -850 and 610 and y strictly between -610 and 840. z is not
    // tested, so (0,-609,5000) is inside.
    for (const auto& c : cases)
        EXPECT_EQ(c.inside, motion.IsInVisibleRect(c.point)) << c.point.x << " " << c.point.y;
}

TEST_F(FishMotionTest, ResetDrawsTheTargetAndTheFirstStepPlacesTheStartOutOfSight)
{
    const FishGoal goal = Goal(kFishGoalResearch, {0.5f, 0.4f, 0.6f}, kNowhere, 2000, 1200);
    // The same seed repeats the motion's draws: three for the target in x, y, z order during
    // Reset, then start tries of z, y, x.
    CLcgSequence draws(21);
    D3DXVECTOR3 target;
    target.x = -1000 + 2000 * std::max(0.0f, std::min(0.5f + (2 * draws.NextUnit() - 1) * 0.1f, 1.0f));
    target.y = -1000 + 2000 * std::max(0.0f, std::min(0.4f + (2 * draws.NextUnit() - 1) * 0.1f, 1.0f));
    // The z bounds -500..0 give a target z of -500 plus 500 times the clamped share.
    target.z = -500 + 500 * std::max(0.0f, std::min(0.6f + (2 * draws.NextUnit() - 1) * 0.1f, 1.0f));
    // Start tries draw z, y, x within the region shrunk by the largest body size, 60.
    D3DXVECTOR3 start;
    do
    {
        // Shrunk by 60, the region spans z -440..-60 (380 wide) and x and y -940..940 (1880 wide).
        start.z = -440 + draws.NextUnit() * 380;
        start.y = -940 + draws.NextUnit() * 1880;
        start.x = -940 + draws.NextUnit() * 1880;
    } while (start.x > -850 && start.x < 610 && start.y > -610 && start.y < 840);

    const CScopedLcgRandom random(21);
    Start({goal});
    EXPECT_EQ(target, motion.GetTarget());
    motion.Advance();
    ASSERT_EQ(1u, motion.GetTrajectory().GetSegments().size());
    EXPECT_EQ(start, motion.GetTrajectory().GetEndPose().Point);
    EXPECT_FALSE(motion.IsInVisibleRect(start));
    EXPECT_EQ(motion.GetTrajectory().GetEndDistance(), motion.GetStageElapsed()) << "the first piece's length";
}

TEST_F(FishMotionTest, ATargetReachedAtOnceBooksTheApproachAndStartsTheStay)
{
    const CScopedLcgRandom random(5);
    Start({Goal(kFishGoalResearch, {0.5f, 0.5f, 0.5f}, kAnywhere, 2000, 1200)});
    motion.Advance();
    const D3DXVECTOR3 firstTarget = motion.GetTarget();
    // With kAnywhere the first planned step already meets the target. The approach is booked as
    // the path so far, and the stay's elapsed length starts at 0.
    motion.Advance();
    EXPECT_EQ(0, motion.GetGoalIndex());
    EXPECT_EQ(1, motion.GetStage());
    EXPECT_EQ(motion.GetTrajectory().GetEndDistance(), motion.GetStageLengths()[0].Approach);
    EXPECT_EQ(CFishMotion::kOpenStageLength, motion.GetStageLengths()[0].Stay);
    EXPECT_NE(firstTarget, motion.GetTarget()) << "a new target for the stay";
    EXPECT_EQ(0.0f, motion.GetStageElapsed());
}

TEST_F(FishMotionTest, AnApproachBeyondItsLimitBooksAnEmptyStay)
{
    const CScopedLcgRandom random(6);
    // With kNowhere and a longest approach of 150, the approach runs past 150. The goal is then
    // skipped with a stay of 0, leaving index 1 with no goal and the origin as target.
    Start({Goal(kFishGoalBottom, {0.5f, 0.5f, 0}, kNowhere, 150, 900)});
    motion.Advance();
    const float approach = AdvanceUntilStageChanges();
    EXPECT_EQ(1, motion.GetGoalIndex()) << "the goal is skipped";
    EXPECT_EQ(0, motion.GetStage());
    EXPECT_EQ(approach, motion.GetStageLengths()[0].Approach);
    EXPECT_GT(approach, 150.0f);
    EXPECT_EQ(0.0f, motion.GetStageLengths()[0].Stay);
    EXPECT_EQ(D3DXVECTOR3(0, 0, 0), motion.GetTarget()) << "no goal is left";
    // Distance 10 falls in goal 0's booked approach, and that goal's stay of 0 is not above the
    // least stay.
    EXPECT_FALSE(motion.HasStayLength(10.0f));
}

TEST_F(FishMotionTest, AnAirStayGoesStraightOnInShortSteps)
{
    const float stay = 200.0f;
    const CScopedLcgRandom random(8);
    Start({Goal(kFishGoalAir, {0.5f, 0.5f, 1.0f}, kAnywhere, 2000, stay)});
    motion.Advance();
    motion.Advance();
    ASSERT_EQ(1, motion.GetStage());
    float yaw = 0;
    DirectionToAngles(motion.GetTrajectory().GetEndPose().Dir, &yaw, nullptr);
    int steps = 0;
    while (motion.GetStage() == 1 && motion.GetGoalIndex() == 0 && steps < 200)
    {
        const D3DXVECTOR3 before = motion.GetTrajectory().GetEndPose().Point;
        motion.Advance();
        ASSERT_FALSE(motion.GetTrajectory().IsEmpty()) << "the plan failed";
        const D3DXVECTOR3 step = motion.GetTrajectory().GetEndPose().Point - before;
        // Each surface step is at most 0.45 × 200 = 90 long. With a yaw limit of 0, the direction
        // of the step keeps the heading's yaw.
        EXPECT_LE(D3DXVec3Length(&step), static_cast<float>(stay * 0.45) + 1e-3f);
        float stepYaw = 0;
        DirectionToAngles(step, &stepYaw, nullptr);
        EXPECT_NEAR(yaw, stepYaw, 1e-4f) << "no turn at the surface";
        ++steps;
    }
    EXPECT_GE(steps, 3);
    // A stay ends only once its elapsed length exceeds the stay, so the booked length is over 200.
    EXPECT_GT(motion.GetStageLengths()[0].Stay, stay);
}

TEST_F(FishMotionTest, StagesByDistanceWithTheTent)
{
    Start({Goal(kFishGoalResearch, {0.5f, 0.5f, 0.5f}, kNowhere, 2000, 1200),
           Goal(kFishGoalAir, {0.5f, 0.5f, 1}, kNowhere, 2000, 200)});
    motion.SetStageLength(100);
    motion.NextStage();
    motion.SetStageLength(200);
    // Booking by hand: goal 0 gets approach 100 and stay 200, and the index moves on to goal 1's
    // approach.
    motion.NextStage();
    // Goal 0: approach 0..100, stay 100..300; goal 1's approach is open.
    const struct
    {
        float distance;
        bool tent;
        int32_t goal;
        float weight;
        float fraction;
    } cases[] = {
        {50, true, 0, 0, 0},          {100.001f, true, 0, 0, 0}, {200, true, 0, 1, 0.5f},
        {299.99f, true, 0, 0, 0.99995f}, {150, false, 0, 1, 0.25f}, {400, true, 1, 0, 0},
    };
    // 100.001 lies just inside the stay, where the tent is near 0. 400 lies in goal 1's open
    // approach, where an approach has weight 0. With allowApproach false, every approach has
    // fraction 0.
    for (const auto& c : cases)
    {
        const GoalStage stage = motion.GetGoalStage(c.distance, c.tent);
        ASSERT_NE(nullptr, stage.Goal) << c.distance;
        EXPECT_EQ(&goals[size_t(c.goal)], stage.Goal) << c.distance;
        EXPECT_NEAR(c.weight, stage.Weight, 1e-3f) << c.distance;
        EXPECT_NEAR(c.fraction, motion.GetStageFraction(c.distance, false), 1e-4f) << c.distance;
    }
    // Distance 50 in the approach 0..100 gives 50 / 100.
    EXPECT_NEAR(0.5f, motion.GetStageFraction(50, true), 1e-6f) << "through the approach when asked";
    EXPECT_TRUE(motion.HasStayLength(150));
    EXPECT_EQ(1, motion.GetGoalIndex());

    // The open stay of goal 1 holds every later distance with weight 1.
    motion.SetStageLength(50);
    // With goal 1's approach booked at 50 (300..350), its stay is open and holds every later
    // distance.
    motion.NextStage();
    EXPECT_EQ(1.0f, motion.GetGoalStage(1000, true).Weight);
    // Past every booked stage: the last goal with weight 0.
    motion.SetStageLength(100);
    // Booking the stay at 100 (350..450) puts 1000 past every stage.
    motion.NextStage();
    const GoalStage past = motion.GetGoalStage(1000, true);
    EXPECT_EQ(&goals[1], past.Goal);
    EXPECT_EQ(0.0f, past.Weight);
}

TEST_F(FishMotionTest, SurfacingLatchesUntilReset)
{
    Start({Goal(kFishGoalAir, {0.5f, 0.5f, 1}, kNowhere, 2000, 200)});
    // A straight dive of 45 degrees, 800 long.
    std::vector<D3DXVECTOR3> points;
    for (int i = 0; i <= 8; ++i)
        points.push_back(D3DXVECTOR3(-900 + 70.71f * i, 0, -50 - 70.71f * i));
    motion.GetTrajectory().Build(points);
    motion.SetStageLength(100);
    motion.NextStage();
    motion.SetStageLength(200);
    motion.NextStage();
    // From 250 to 350 along the dive, z falls by 100 × 0.7071.
    EXPECT_NEAR(-100.0f * 0.7071f, motion.GetHeightChange(300, 50), 1.0f);

    // Distance 50 lies in the approach, so the tent weight is 0, and the latch stays unset.
    EXPECT_FALSE(motion.IsSurfacing(50, 50, 0.3f)) << "during the approach";
    // Distance 200 has tent weight 1, and its stay ends at 300, where the path falls far faster
    // than the threshold.
    EXPECT_TRUE(motion.IsSurfacing(200, 50, 0.3f)) << "mid-stay, the stay ends in a dive";
    EXPECT_TRUE(motion.IsSurfacing(50, 50, 0.3f)) << "latched";
    motion.Reset();
    // Reset clears the latch, the path and the bookings. Distance 50 then lies in goal 0's open
    // approach, with weight 0.
    EXPECT_FALSE(motion.IsSurfacing(50, 50, 0.3f));
}

TEST_F(FishMotionTest, AStartPieceShorterThanTheLookAheadMarksAndClearsWithoutAnError)
{
    const CLogCapture log;
    Start({Goal(kFishGoalBottom, {0.5f, 0.5f, 0}, kNowhere, 2000, 900)});
    const D3DXVECTOR3 start(-900, 0, -250);
    // The three close points give a path shorter than 0.1. The marks written and cleared must
    // still match, and nothing may be logged.
    motion.GetTrajectory().Build({start + D3DXVECTOR3(0.05f, 0, 0), start, start + D3DXVECTOR3(0, 0.5f, 0)});
    ASSERT_LT(motion.GetTrajectory().GetEndDistance(), 0.1f);
    motion.MarkTrajectory(true);
    EXPECT_GT(CountCells(grid, kCellMarked), 0);
    motion.UpdateMarks(0);
    motion.MarkTrajectory(false);
    EXPECT_EQ(0, CountCells(grid, kCellMarked));
    EXPECT_EQ("", log.Text());
}

TEST_F(FishMotionTest, InconsistentCallsLogTheirLinesAndFallBack)
{
    Start({});
    // A straight path along x with no goals, so every stage query takes its no-goal branch.
    motion.GetTrajectory().Build({{0, 0, -100}, {100, 0, -100}, {200, 0, -100}, {300, 0, -100}});
    const struct
    {
        const char* what;
        std::function<void()> call;
        const char* log;
    } cases[] = {
        {"stage without goals",
         [&] {
             const GoalStage stage = motion.GetGoalStage(10, true);
             EXPECT_EQ(nullptr, stage.Goal);
             EXPECT_EQ(0.0f, stage.Weight);
         },
         "Error in Fish, line 1079\n"},
        {"fraction without goals", [&] { EXPECT_EQ(0.0f, motion.GetStageFraction(10, true)); },
         "Error in Fish, line 1053\n"},
        {"stay length without goals", [&] { EXPECT_FALSE(motion.HasStayLength(10)); }, "Error in Fish, line 1011\n"},
        {"surfacing without goals", [&] { EXPECT_FALSE(motion.IsSurfacing(10, 50, 0.3f)); },
         "Error in Fish, line 1079\nError in Fish, line 1033\n"},
        {"biased pose without goals: no bias",
         [&] {
             const PointDir pose = motion.GetBiasedPose(50, true);
             // With no goal the pose is unbiased, so the heading stays along the path's x
             // direction.
             EXPECT_NEAR(1.0f, pose.Dir.x, 1e-4f);
         },
         "Error in Fish, line 1079\n"},
        {"a stage length without a goal", [&] { motion.SetStageLength(5); }, "Error in Fish, line 548\n"},
    };
    for (const auto& c : cases)
    {
        const CLogCapture log;
        c.call();
        // Each case captures its own log and must write exactly its expected text, with the
        // timestamps removed.
        EXPECT_EQ(c.log, log.UnstampedText()) << c.what;
    }

    const CLogCapture log;
    CFishMotion empty;
    // A new motion has an empty path, so UpdateMarks logs and returns before touching any grid.
    empty.UpdateMarks(10);
    EXPECT_EQ("Error in Fish, line 211\n", log.UnstampedText());
}

TEST_F(FishMotionTest, AFinishedCourseLogsFurtherSteps)
{
    const CScopedLcgRandom random(12);
    // With kAnywhere and a stay of 100, the fish books its goal quickly and then swims out of
    // sight, which finishes the course.
    Start({Goal(kFishGoalResearch, {0.5f, 0.5f, 0.5f}, kAnywhere, 2000, 100)});
    for (int step = 0; step < 3000 && !motion.IsFinished(); ++step)
        motion.Advance();
    ASSERT_TRUE(motion.IsFinished());
    const size_t pieces = motion.GetTrajectory().GetSegments().size();
    const CLogCapture log;
    motion.Advance();
    EXPECT_EQ("Error in Fish, line 968\n", log.UnstampedText());
    // The logged extra step adds no piece to the finished path.
    EXPECT_EQ(pieces, motion.GetTrajectory().GetSegments().size());
}
