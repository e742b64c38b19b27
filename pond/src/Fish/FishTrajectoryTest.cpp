// The path curve: building from none, one and several points, growing, looking poses up by
// distance and the sample distances of the grid marking.
#include "FishTrajectory.h"

#include "LcgRandom.h"

#include <gtest/gtest.h>

namespace
{
// Checks each axis separately so a failure names the axis and the label; a tolerance of 0 demands
// exact equality.
void ExpectVector(const D3DXVECTOR3& expected, const D3DXVECTOR3& actual, float tolerance, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
    EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
    EXPECT_NEAR(expected.z, actual.z, tolerance) << what;
}

FishTrajectory FivePieces()
{
    FishTrajectory path;
    // Seven points give 7 - 2 = 5 pieces: the first doubles point 0 and the rest slide a window of
    // four along the list.
    path.Build({{0, 0, 0}, {100, 0, 0}, {200, 50, 0}, {300, 50, 20}, {400, 0, 0}, {500, 0, 0}, {600, 30, 0}});
    return path;
}
}  // namespace

TEST(FishTrajectory, AnEmptyPathAnswersItsFixedPose)
{
    FishTrajectory path;
    // An empty list leaves the path cleared, so every query below must take its empty branch.
    path.Build({});
    EXPECT_TRUE(path.IsEmpty());
    EXPECT_EQ(0.0f, path.GetEndDistance());
    ExpectVector({0, 0, 0}, path.GetEndPose().Point, 0, "end point");
    ExpectVector({1, 0, 0}, path.GetEndPose().Dir, 0, "end direction");
    ExpectVector({1, 0, 0}, path.GetPoseAt(50).Dir, 0, "a lookup");
    // Pre-filled so the test shows that collecting clears the output even when it adds nothing.
    std::vector<float> samples{1, 2};
    path.CollectSampleDistances(0, samples);
    EXPECT_TRUE(samples.empty());
    path.AppendPoint({5, 5, 5});
    EXPECT_TRUE(path.IsEmpty()) << "appending needs a piece to continue";
}

TEST(FishTrajectory, OnePointGetsTwoJitteredCopiesInFront)
{
    const D3DXVECTOR3 p(100, 200, -50);
    // A separate sequence seeded with the same 3 as the scoped generator below, used to predict
    // Build's three draws per copy in x, y, z order.
    CLcgSequence draws(3);
    D3DXVECTOR3 copies[2];
    for (D3DXVECTOR3& copy : copies)
    {
        copy.x = p.x + (2.0f * draws.NextUnit() - 1.0f);
        copy.y = p.y + (2.0f * draws.NextUnit() - 1.0f);
        copy.z = p.z + (2.0f * draws.NextUnit() - 1.0f);
    }
    // Set up only after the expected copies are computed, so Build's draws start from seed 3 just
    // as the sequence's did.
    const CScopedLcgRandom random(3);
    FishTrajectory path;
    path.Build({p});
    ASSERT_EQ(1u, path.GetSegments().size());
    const CSpline::TCatmullRomSegment& piece = path.GetSegments()[0].Segment;
    // (q2, q2, q1, P): the later copy in front, doubled.
    EXPECT_EQ(copies[1], piece.GetControlPoint(0));
    EXPECT_EQ(copies[1], piece.GetControlPoint(1));
    EXPECT_EQ(copies[0], piece.GetControlPoint(2));
    EXPECT_EQ(p, piece.GetControlPoint(3));
    for (const D3DXVECTOR3& copy : copies)
    {
        // Each jitter draw lies in [-1, 1], so no copy strays more than 1 from P on an axis.
        EXPECT_LE(std::fabs(copy.x - p.x), 1.0f);
        EXPECT_LE(std::fabs(copy.z - p.z), 1.0f);
    }
    EXPECT_EQ(p, path.GetEndPose().Point);
    EXPECT_EQ(0.0f, path.GetSegments()[0].StartDistance);
    // A single piece starting at 0 makes the end distance equal to that piece's length.
    EXPECT_EQ(piece.GetLength(), path.GetEndDistance());
}

TEST(FishTrajectory, PiecesShareControlPointsAndDistances)
{
    const D3DXVECTOR3 a(0, 0, 0), b(100, 0, 0), c(200, 100, 0), d(300, 100, 50);
    FishTrajectory path;
    // Three points give one piece (a, a, b, c) that runs from a to b.
    path.Build({a, b, c});
    ASSERT_EQ(1u, path.GetSegments().size());
    const CSpline::TCatmullRomSegment& first = path.GetSegments()[0].Segment;
    EXPECT_EQ(a, first.GetControlPoint(0));
    EXPECT_EQ(a, first.GetControlPoint(1));
    EXPECT_EQ(b, first.GetControlPoint(2));
    EXPECT_EQ(c, first.GetControlPoint(3));
    // Distance 0 lies in piece 0 at u = 0, which is its control point 1, here a.
    ExpectVector(a, path.GetPoseAt(0).Point, 1e-3f, "the curve starts at a");

    const float oldEnd = path.GetEndDistance();
    // Appending d reuses (a, b, c) from the first piece, so the second piece is (a, b, c, d) and
    // runs from b to c.
    path.AppendPoint(d);
    ASSERT_EQ(2u, path.GetSegments().size());
    EXPECT_EQ(a, path.GetSegments()[0].Segment.GetControlPoint(1)) << "the old piece is unchanged";
    EXPECT_EQ(oldEnd, path.GetSegments()[0].EndDistance);
    const FishPathSegment& second = path.GetSegments()[1];
    EXPECT_EQ(oldEnd, second.StartDistance);
    EXPECT_EQ(a, second.Segment.GetControlPoint(0));
    EXPECT_EQ(b, second.Segment.GetControlPoint(1));
    EXPECT_EQ(c, second.Segment.GetControlPoint(2));
    EXPECT_EQ(d, second.Segment.GetControlPoint(3));
    // FLOAT_EQ, because the end is a float sum of the old end and the new length.
    EXPECT_FLOAT_EQ(oldEnd + second.Segment.GetLength(), path.GetEndDistance());
    EXPECT_EQ(d, path.GetEndPose().Point);
    D3DXVECTOR3 towards = d - c;
    D3DXVec3Normalize(&towards, &towards);
    // The end direction goes from control point 2 to control point 3, normalized, not along the
    // curve's tangent.
    ExpectVector(towards, path.GetEndPose().Dir, 1e-6f, "end direction");
}

TEST(FishTrajectory, ABoundaryBelongsToTheLaterPiece)
{
    FishTrajectory path = FivePieces();
    ASSERT_EQ(5u, path.GetSegments().size());
    const FishPathSegment& third = path.GetSegments()[2];
    // The third piece's start equals the second piece's end, and the back-to-front search picks
    // index 2.
    EXPECT_EQ(2u, path.FindSegment(third.StartDistance));
    ExpectVector(third.Segment.GetControlPoint(1), path.GetPoseAt(third.StartDistance).Point, 1e-3f,
                 "the later piece at u = 0");
    // -5 lies below piece 0's start of 0, so no range holds it.
    EXPECT_EQ(0u, path.FindSegment(-5.0f)) << "no piece holds it: piece 0";
    // Directions are unit vectors along the curve.
    const PointDir pose = path.GetPoseAt(0.5f * path.GetEndDistance());
    EXPECT_NEAR(1.0f, D3DXVec3Length(&pose.Dir), 1e-5f);
}

TEST(FishTrajectory, SamplesFromThePieceOfTheDistanceToNearTheEnd)
{
    const FishTrajectory path = FivePieces();
    const std::vector<FishPathSegment>& pieces = path.GetSegments();
    std::vector<float> samples;
    // The middle of piece 2 gives the starts of pieces 2, 3 and 4, then the end less 0.2.
    path.CollectSampleDistances(0.5f * (pieces[2].StartDistance + pieces[2].EndDistance), samples);
    const float end = static_cast<float>(path.GetEndDistance() - 0.2);
    EXPECT_EQ((std::vector<float>{pieces[2].StartDistance, pieces[3].StartDistance, pieces[4].StartDistance, end}),
              samples);
    path.CollectSampleDistances(0, samples);
    // From 0: the five piece starts plus the end less 0.2.
    EXPECT_EQ(6u, samples.size()) << "n pieces from 0 give n + 1 distances";
}
