// The step planner: the free length along a turn, the first magnitude in open water with its
// draws, the pitch window, and the fallback search when the fish is hemmed in.
#include "AquaStaticGrid.h"

#include "LcgRandom.h"

#include "Engine/Scene/Graph/GeometryHelpers.h"
#include "Engine/Utils/FloatMath.h"

#include <gtest/gtest.h>

namespace
{
constexpr float kDegrees = 0.017453292f;
const D3DXVECTOR3 kBody(60, 20.4f, 40.4f);
constexpr float kAhead = 0.2f;

// Open water of 100 x 100 x 100 cells of 10 around the origin; a fish there heading +x.
class StepPlannerTest : public ::testing::Test
{
protected:
    void SetUp() override { grid.Setup({{-500, -500, -500}, {500, 500, 500}}, D3DXVECTOR3(10, 10, 10)); }

    // A wall across the way ahead: one body length is free, two are not, within every turn the
    // planner's table may take up to 25 degrees.
    void BuildWall() { grid.MarkBox({{100, -500, -500}, {200, 500, 500}}, true, true); }

    static D3DXVECTOR3 Direction(float yawDegrees, float pitchDegrees)
    {
        D3DXVECTOR3 direction;
        AnglesToDirection(&direction, yawDegrees * kDegrees, pitchDegrees * kDegrees);
        D3DXVec3Normalize(&direction, &direction);
        return direction;
    }

    CAquaStaticGrid grid;
    const PointDir start{{0, 0, 0}, {1, 0, 0}};
};

void ExpectNear(const D3DXVECTOR3& expected, const D3DXVECTOR3& actual, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-3f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-3f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-3f) << what;
}
}  // namespace

TEST_F(StepPlannerTest, FreeLengthCountsWholeStepsToTheFirstBlockedBox)
{
    BuildWall();
    const int32_t straight[2] = {0, 0};
    const int32_t back[2] = {180, 0};
    const struct
    {
        const int32_t* turn;
        float maxLength, step, free;
        const char* what;
    } cases[] = {
        {straight, 180, 60, 60, "one step free, the second blocked"},
        {straight, 50, 60, 50, "a max length below the step is the answer"},
        {back, 180, 60, 180, "nothing within the max length"},
        {straight, 100, 0, 0, "a zero step"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.free, grid.FreeLength(c.turn, kBody, c.maxLength, kAhead, start, c.step)) << c.what;

    const PointDir atWall{{120, 0, 0}, {1, 0, 0}};
    EXPECT_EQ(0.0f, grid.FreeLength(straight, kBody, 180, kAhead, atWall, 60)) << "blocked at the first step";
}

TEST_F(StepPlannerTest, OpenWaterTakesEitherSideOfTheFirstMagnitude)
{
    int planned = 0;
    for (uint32_t seed = 7919; planned < 8; seed += 104729)
    {
        // The draws: the magnitude's noise, one try's pitch noise, then the pick of two candidates.
        CScopedLcgRandom random(seed);
        const float m = GaussianRandom() * 1.0f + 2.0f;
        // Noise that turns the magnitude negative asks for more than three body lengths.
        if (m <= 0)
            continue;
        ++planned;
        const int32_t pitch = static_cast<int32_t>(std::max(-12.0f, std::min(GaussianRandom() * 5.0f, 12.0f)));
        const bool right = DrawRandom() % 2 == 1;
        const int32_t yaw = static_cast<int32_t>(right ? m : -m);
        const int next = DrawRandom();

        CScopedLcgRandom::Reseed(seed);
        PointDir out{};
        ASSERT_TRUE(grid.PlanStep(out, start, kBody, kAhead, 1e25f, 25, 12, 0, 0));
        const D3DXVECTOR3 direction = Direction(static_cast<float>(yaw), static_cast<float>(pitch));
        ExpectNear(direction, out.Dir, "heading");
        ExpectNear(start.Point + direction * 60.0f, out.Point, "a body length on");
        EXPECT_EQ(next, DrawRandom()) << "seed " << seed << ": the plan drew more than its first magnitude";
    }

    // The maximum step shortens the move, not the heading.
    CScopedLcgRandom random(1);
    PointDir out{};
    ASSERT_TRUE(grid.PlanStep(out, start, kBody, kAhead, 25.0f, 25, 12, 0, 0));
    EXPECT_NEAR(25.0f, D3DXVec3Length(&out.Point), 1e-3f);
}

TEST_F(StepPlannerTest, PitchStaysWithin45DegreesOfLevel)
{
    // Already 45 degrees down: offsets from -90 to 0 only, before the pitch limit.
    const float startPitch = 45.3f;
    const PointDir diving{{0, 0, 0}, Direction(0, startPitch)};
    const struct
    {
        int32_t pitchBias;
        float newPitch;
    } cases[] = {
        {30, startPitch},
        {-200, startPitch - 90.0f},
    };
    for (const auto& c : cases)
    {
        const CScopedLcgRandom random(4);
        PointDir out{};
        ASSERT_TRUE(grid.PlanStep(out, diving, kBody, kAhead, 1e25f, 25, 90, 0, c.pitchBias));
        float pitch = 0;
        DirectionToAngles(out.Dir, nullptr, &pitch);
        EXPECT_NEAR(c.newPitch, pitch / kDegrees, 0.01f) << c.pitchBias;
    }
}

TEST_F(StepPlannerTest, HemmedInTheFallbackTakesTheFirstRingThatMoves)
{
    BuildWall();
    const CScopedLcgRandom random(9);
    PointDir out{};
    ASSERT_TRUE(grid.PlanStep(out, start, kBody, kAhead, 1e25f, 25, 12, 0, 0));
    const D3DXVECTOR3 direction = Direction(-5, -5);
    ExpectNear(direction, out.Dir, "yaw bias - 5, pitch bias - 5");
    ExpectNear(direction * 60.0f, out.Point, "the one free body length");
    EXPECT_FALSE(grid.IsBoxBlocked(GetBodyBox(out, kBody, kAhead)));
}

TEST_F(StepPlannerTest, WithoutRoomToTurnTheFallbackTriesNothing)
{
    BuildWall();
    const CScopedLcgRandom random(9);
    const PointDir untouched{{1, 2, 3}, {0, 1, 0}};
    PointDir out = untouched;
    EXPECT_FALSE(grid.PlanStep(out, start, kBody, kAhead, 1e25f, 2, 12, -2, 0)) << "yaw limit + |yaw bias| = 4";
    EXPECT_EQ(untouched.Point, out.Point);
    EXPECT_EQ(untouched.Dir, out.Dir);
}
