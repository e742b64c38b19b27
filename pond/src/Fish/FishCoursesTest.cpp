// Whole courses on the real regions: the cameras and obstacle boxes the scene generator exports
// beside the pack, each region's grid built as the fish system builds it, at 4:3 and 16:9. Fish of
// every goal kind swim from out of sight through their goals and out of sight again, never into an
// obstacle, and leave no mark behind; eight fish in one region plan around each other.
#include "FishMotion.h"
#include "FishRegions.h"
#include "GridCells.h"

#include "LcgRandom.h"
#include "LogCapture.h"

#include "Engine/Scene/Camera/Camera.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Caps both the Advance calls per course and the rounds of the eight-fish test. A fish still
// unfinished after this many steps fails the IsFinished assert or is reported as still present.
constexpr int kMostSteps = 3000;
const float kAspects[] = {kAspect4x3, kAspect16x9};

class FishCoursesTest : public ::testing::Test
{
protected:
    // Loads the regions once for the whole suite. A failed load is not asserted here; the flag and
    // error text are kept so that every test fails in SetUp with the reason.
    static void SetUpTestSuite()
    {
        s_Regions = std::make_unique<FishRegions>();
        std::string error;
        s_bLoaded = LoadFishRegions(FISH_REGIONS_FILE, FISH_CONTROL_FILE, *s_Regions, error);
        s_strError = error;
    }

    // Stops a test before it touches s_Regions when loading failed or the pack has no cameras.
    void SetUp() override
    {
        ASSERT_TRUE(s_bLoaded) << s_strError;
        ASSERT_FALSE(s_Regions->Cameras.empty()) << "the pack has no pond camera";
    }

    // Used to see a fish's marks appear while it swims and vanish after Reset.
    static int CountMarked(const CAquaStaticGrid& grid)
    {
        return CountCells(grid, kCellMarked);
    }

    // The points the planner chose: every piece's newest point but the start's and the closing one.
    static std::vector<PointDir> PlannedPoints(const FishTrajectory& path)
    {
        std::vector<PointDir> points;
        const std::vector<FishPathSegment>& pieces = path.GetSegments();
        // Skips piece 0 and the last piece, so with 5 pieces only pieces 1 to 3 give points.
        for (size_t i = 1; i + 1 < pieces.size(); ++i)
        {
            const CSpline::TCatmullRomSegment& piece = pieces[i].Segment;
            // The heading is the chord from control point 2 to control point 3, normalised on the
            // next line.
            PointDir point{piece.GetControlPoint(3), piece.GetControlPoint(3) - piece.GetControlPoint(2)};
            D3DXVec3Normalize(&point.Dir, &point.Dir);
            points.push_back(point);
        }
        return points;
    }

    // Shared by every test in the suite and built only once.
    static std::unique_ptr<FishRegions> s_Regions;
    static bool s_bLoaded;
    static std::string s_strError;
};

std::unique_ptr<FishRegions> FishCoursesTest::s_Regions;
bool FishCoursesTest::s_bLoaded = false;
std::string FishCoursesTest::s_strError;

// A body box rebuilt from the path's points differs from the planner's in the last bits of its
// heading: a hundredth of a unit keeps that rounding off the cell borders.
GridBox Shrunk(const GridBox& box)
{
    const D3DXVECTOR3 margin(0.01f, 0.01f, 0.01f);
    // Each corner moves inward by 0.01 on every axis, so (0,0,0)-(10,10,10) becomes
    // (0.01,0.01,0.01)-(9.99,9.99,9.99).
    return {box.Min + margin, box.Max - margin};
}

}  // namespace

TEST_F(FishCoursesTest, TheVisibleRectangleWidensWithTheAspectRatio)
{
    const struct
    {
        float aspect;
        int32_t left, right;
    } cases[] = {{kAspect4x3, 850, 610}, {kAspect16x9, 1133, 813}};
    for (const auto& c : cases)
    {
        const FishTrajectorySettings settings = s_Regions->TrajectorySettings(c.aspect);
        EXPECT_EQ(c.left, settings.VisibleRectLeft) << c.aspect;
        EXPECT_EQ(840, settings.VisibleRectTop);
        EXPECT_EQ(c.right, settings.VisibleRectRight) << c.aspect;
        EXPECT_EQ(610, settings.VisibleRectBottom);
        EXPECT_EQ(25, settings.MaxAngleA);
        EXPECT_EQ(12, settings.MaxAngleB);
    }
}

TEST_F(FishCoursesTest, EveryGoalKindSwimsFromOutOfSightToOutOfSightAroundTheObstacles)
{
    // Any line logged while the courses run fails the test at its end, even an internal error
    // whose fall-back let the fish carry on.
    const CLogCapture log;
    for (const FishRegionCamera& region : s_Regions->Cameras)
        for (const float aspect : kAspects)
        {
            CAquaStaticGrid grid;
            s_Regions->BuildGrid(grid, region.Position, aspect);
            // Built the same way as grid, but never handed to the motion, so it holds only the
            // obstacles and not the fish's marks.
            CAquaStaticGrid obstacles;
            s_Regions->BuildGrid(obstacles, region.Position, aspect);
            const std::unique_ptr<Camera> camera = PlaceRegionCamera(region);
            // Runs Air, Bottom and Research in turn, each from GoalOfKind.
            for (int32_t kind = kFishGoalAir; kind <= kFishGoalResearch; ++kind)
                for (uint32_t seed : {11u, 4099u, 77777u})
                {
                    const std::string course =
                        region.Name + " at " + std::to_string(aspect) + ", kind " + std::to_string(kind) +
                        ", seed " + std::to_string(seed);
                    // Seeds the draws of this course, so a failure repeats with the seed printed
                    // in the message.
                    const CScopedLcgRandom random(seed);
                    const std::vector<FishGoal> goals = {GoalOfKind(kind)};
                    CFishMotion motion;
                    motion.SetSettings(s_Regions->TrajectorySettings(aspect));
                    motion.SetRegion(&grid, camera.get());
                    motion.SetGoals(&goals);
                    motion.Reset();
                    int steps = 0;
                    while (!motion.IsFinished() && steps < kMostSteps)
                    {
                        motion.Advance();
                        ++steps;
                    }
                    // A course still unfinished after kMostSteps steps ends this test here.
                    ASSERT_TRUE(motion.IsFinished()) << course;

                    FishTrajectory& path = motion.GetTrajectory();
                    const std::vector<FishPathSegment>& pieces = path.GetSegments();
                    // Three pieces are the fewest that leave one planned point between the start
                    // piece and the closing piece.
                    ASSERT_GE(pieces.size(), 3u) << course;
                    // The start is control point 3 of the first piece and the end is control point
                    // 2 of the last piece; both must lie outside the visible rectangle.
                    EXPECT_FALSE(motion.IsInVisibleRect(pieces[0].Segment.GetControlPoint(3))) << course << ": start";
                    EXPECT_FALSE(motion.IsInVisibleRect(pieces.back().Segment.GetControlPoint(2))) << course << ": end";
                    for (const PointDir& point : PlannedPoints(path))
                        ASSERT_FALSE(obstacles.IsBoxBlocked(Shrunk(GetBodyBox(point, motion.GetBodySize(), 0.2f))))
                            << course << ": planned into an obstacle at " << point.Point.x << " " << point.Point.y
                            << " " << point.Point.z;
                    // The first stage's approach length must come out below 1e24.
                    EXPECT_TRUE(motion.GetStageLengths()[0].Approach < 1e24f) << course;

                    // Swim the path, then start over: no mark of this fish stays.
                    for (float d = 0; d < path.GetEndDistance() - 0.2f; d += 7.0f)
                        motion.UpdateMarks(d);
                    // Swimming in steps of 7 up to 0.2 short of the end must leave marks in grid,
                    // and Reset must then clear every one of them.
                    EXPECT_GT(CountMarked(grid), 0) << course;
                    motion.Reset();
                    ASSERT_EQ(0, CountMarked(grid)) << course;
                }
        }
    EXPECT_EQ("", log.Text());
}

TEST_F(FishCoursesTest, EightFishInOneRegionPlanAroundEachOther)
{
    const CLogCapture log;
    // Weights 4, 1 and 2 with no previous goal give Air, Bottom or Research by those odds for each
    // fish.
    CFishGoalChooser chooser;
    chooser.SetSettings({{4, 1, 2}, kDefaultResearchPoints});
    for (const FishRegionCamera& region : s_Regions->Cameras)
        for (const float aspect : kAspects)
        {
            const std::string where = region.Name + " at " + std::to_string(aspect);
            // One seed per region and aspect, so all eight fish draw the same goals and courses on
            // every run.
            const CScopedLcgRandom random(2024);
            CAquaStaticGrid grid;
            s_Regions->BuildGrid(grid, region.Position, aspect);
            const std::unique_ptr<Camera> camera = PlaceRegionCamera(region);
            // Both vectors are sized once and never resized, so the &goals[n] pointers given to
            // SetGoals stay valid.
            std::vector<std::vector<FishGoal>> goals(8);
            std::vector<CFishMotion> fish(8);
            for (size_t n = 0; n < fish.size(); ++n)
            {
                goals[n] = {chooser.ChooseGoal(nullptr)};
                fish[n].SetSettings(s_Regions->TrajectorySettings(aspect));
                fish[n].SetRegion(&grid, camera.get());
                fish[n].SetGoals(&goals[n]);
                fish[n].Reset();
            }
            // A fish plans while hidden, then swims its course (its marks ahead of it, freed behind
            // it) and leaves the region at the end.
            constexpr float kSwimPerRound = 15.0f;
            // A swum distance of -1 marks a fish that has left; distances swum are never negative.
            constexpr float kGone = -1.0f;
            std::vector<float> swum(fish.size(), 0.0f);
            // Starts at 8 so the loop runs at least once. Each round recounts the fish not yet
            // gone, and the loop ends when none remain or after kMostSteps rounds.
            int present = 8;
            for (int round = 0; round < kMostSteps && present > 0; ++round)
            {
                present = 0;
                for (size_t n = 0; n < fish.size(); ++n)
                {
                    CFishMotion& motion = fish[n];
                    FishTrajectory& path = motion.GetTrajectory();
                    if (swum[n] == kGone)
                        continue;
                    ++present;
                    // A finished fish swims 15 units a round. With an end distance of 100, it
                    // updates its marks at 15, 30, up to 90, and at 105 it resets and leaves.
                    if (motion.IsFinished())
                    {
                        swum[n] += kSwimPerRound;
                        if (swum[n] < path.GetEndDistance() - 0.2f)
                            motion.UpdateMarks(swum[n]);
                        else
                        {
                            motion.Reset();
                            swum[n] = kGone;
                        }
                        continue;
                    }
                    // Only a round that adds a piece is checked; the first piece a fish gets
                    // (before is 0) is its start and is skipped.
                    const size_t before = path.GetSegments().size();
                    motion.Advance();
                    const std::vector<FishPathSegment>& pieces = path.GetSegments();
                    if (before == 0 || pieces.size() <= before)
                        continue;
                    // The new point's body box was free of the others' marks: it still is once this
                    // fish's own marks are lifted.
                    const CSpline::TCatmullRomSegment& newest = pieces[before].Segment;
                    const PointDir point{newest.GetControlPoint(3), newest.GetControlPoint(3) - newest.GetControlPoint(2)};
                    // Lifting this fish's own marks leaves only the other fish's marks and the
                    // grid's obstacles in the box test. The marks are put back afterwards so the
                    // others keep planning around this fish.
                    motion.MarkTrajectory(false);
                    EXPECT_FALSE(grid.IsBoxBlocked(Shrunk(GetBodyBox(point, motion.GetBodySize(), 0.2f))))
                        << where << ": fish " << n << " planned into a mark at " << point.Point.x << " "
                        << point.Point.y << " " << point.Point.z;
                    motion.MarkTrajectory(true);
                }
            }
            // Any fish not gone after the last round is a failure, reported with its goal kind and
            // piece count.
            for (size_t n = 0; n < fish.size(); ++n)
                if (swum[n] != kGone)
                    ADD_FAILURE() << where << ": fish " << n << " of goal kind " << goals[n][0].Type
                                  << " is still there; its path holds " << fish[n].GetTrajectory().GetSegments().size()
                                  << " pieces";
            EXPECT_EQ(0, CountMarked(grid)) << where << ": every fish left, no mark stays";
        }
    EXPECT_EQ("", log.Text());
}
