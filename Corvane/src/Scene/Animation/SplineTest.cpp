/*
 * Google tests of CSpline: Catmull-Rom and Hermite segments, including ones with no length, paths
 * built from points, lookups by distance and by chord, and the debug drawings. CLogCapture
 * collects logged text so error messages can be checked. CRecordingDevice, installed in the device
 * manager by CScopedManagerDevice, records device calls so drawings are counted rather than
 * rendered.
 */
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Overlay/DebugInfo.h"
#include "Engine/Scene/Graph/GeometryHelpers.h"
#include "Engine/Scene/Animation/Spline.h"

#include "LogCapture.h"
#include "RecordingDevice.h"
#include "ScopedManagerDevice.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Evenly spaced collinear points: the segment is the straight line from (1,0,0) to (2,0,0), of
// length 1.
CSpline::TCatmullRomSegment StraightSegment()
{
    CSpline::TCatmullRomSegment segment;
    segment.SetPoints(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(2, 0, 0), D3DXVECTOR3(3, 0, 0));
    return segment;
}

TEST(Spline, StraightSegmentLengthAndPoints)
{
    CSpline::TCatmullRomSegment segment = StraightSegment();
    EXPECT_NEAR(1.0f, segment.GetLength(), 1e-5f);
    EXPECT_NEAR(1.5f, segment.GetPoint(0.5f).x, 1e-5f);
    EXPECT_EQ(D3DXVECTOR3(1, 0, 0), segment.GetPoint(0));
    EXPECT_NEAR(2.0f, segment.GetPoint(1).x, 1e-6f);
    EXPECT_NEAR(1.0f, segment.GetDirection().x, 1e-5f);
    const std::vector<float>& table = segment.GetArcTable();
    // The table holds the sample count plus one entries: 11 here.
    ASSERT_EQ(11u, table.size());
    EXPECT_EQ(0.0f, table.front());
    EXPECT_EQ(1.0f, table.back());
    // Captured from here on: u = 1.01 lies above the last entry of 1, so the end point comes back
    // and the value is logged.
    const CLogCapture capture;
    EXPECT_EQ(D3DXVECTOR3(2, 0, 0), segment.GetPoint(1.01f));
    EXPECT_TRUE(capture.Contains("Error! 1.010000\n")) << capture.Text();
    EXPECT_EQ(D3DXVECTOR3(3, 0, 0), segment.GetControlPoint(3));
}

TEST(Spline, SegmentsWithoutLengthStayFinite)
{
    CSpline::TCatmullRomSegment point;
    const D3DXVECTOR3 p(4, 5, 6);
    point.SetPoints(p, p, p, p);
    // All points equal: the length is 0 and the table falls back to evenly spread entries, so
    // lookups stay finite.
    EXPECT_EQ(0.0f, point.GetLength());
    for (const float entry : point.GetArcTable())
        EXPECT_TRUE(std::isfinite(entry));
    for (const float u : {0.0f, 0.3f, 1.0f})
    {
        EXPECT_EQ(p, point.GetPoint(u)) << u;
        EXPECT_TRUE(IsFiniteVector(point.GetDirection())) << u;
    }
    // Never given points: GetPoint builds the table itself.
    CSpline::TCatmullRomSegment unbuilt;
    EXPECT_TRUE(IsFiniteVector(unbuilt.GetPoint(0.5f))) << "built on first use";
}

TEST(Spline, HermitePieces)
{
    // Tangents equal to the chord make the Hermite curve a straight line at even speed: length 10,
    // and a step of 1 gives 10 intervals.
    CSpline::THermiteSegment line(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(10, 0, 0), D3DXVECTOR3(10, 0, 0),
                                  D3DXVECTOR3(10, 0, 0), 1.0f);
    EXPECT_NEAR(10.0f, line.GetLength(), 1e-3f);
    EXPECT_EQ(10u, line.GetIntervalCount());
    EXPECT_NEAR(5.0f, line.GetPoint(0.5f).x, 1e-3f);
    EXPECT_NEAR(1.0f, line.GetDirection().x, 1e-5f);

    // Shorter than one step, and no length at all: one interval, finite everywhere.
    CSpline::THermiteSegment shortPiece(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(1, 0, 0),
                                        D3DXVECTOR3(1, 0, 0), 5.0f);
    EXPECT_EQ(1u, shortPiece.GetIntervalCount());
    EXPECT_NEAR(0.5f, shortPiece.GetPoint(0.5f).x, 1e-3f);
    const D3DXVECTOR3 p(1, 2, 3);
    const D3DXVECTOR3 zero(0, 0, 0);
    // A step of 0 also gives one interval, and no length gives entries 0 and 1.
    CSpline::THermiteSegment still(p, zero, p, zero, 0.0f);
    EXPECT_EQ(1u, still.GetIntervalCount());
    for (const float entry : still.GetArcTable())
        EXPECT_TRUE(std::isfinite(entry));
    EXPECT_EQ(p, still.GetPoint(0.5f));
}

TEST(Spline, PathsOfPoints)
{
    CSpline path;
    const CLogCapture capture;
    EXPECT_EQ(0.0f, path.GetLength());
    path.AddPoint(D3DXVECTOR3(0, 0, 0));
    D3DXVECTOR3 point(7, 7, 7);
    // One point is not a path: the call fails, leaves the output as it was and logs.
    EXPECT_FALSE(path.GetPointAtDistance(0, point));
    EXPECT_EQ(D3DXVECTOR3(7, 7, 7), point);
    EXPECT_TRUE(capture.Contains("Error: spline must have more than one point!")) << capture.Text();

    path.AddPoint(D3DXVECTOR3(10, 0, 0));
    EXPECT_NEAR(10.0f, path.GetLength(), 1e-4f);
    ASSERT_EQ(1u, path.GetSegments().size());
    // Two points give one segment whose outer control points repeat the ends.
    EXPECT_EQ(D3DXVECTOR3(0, 0, 0), path.GetSegments()[0]->Segment.GetControlPoint(0)) << "ends repeated";
    EXPECT_EQ(D3DXVECTOR3(10, 0, 0), path.GetSegments()[0]->Segment.GetControlPoint(3));

    path.AddPoint(D3DXVECTOR3(10, 10, 0));
    path.AddPoint(D3DXVECTOR3(0, 10, 0));
    const float length = path.GetLength();
    ASSERT_EQ(3u, path.GetSegments().size());
    float sum = 0;
    for (const auto& entry : path.GetSegments())
        sum += entry->Segment.GetLength();
    // The path length is the sum of its segments' lengths.
    EXPECT_NEAR(sum, length, 1e-4f);

    const float boundary = path.GetSegments()[0]->fEnd;
    ASSERT_TRUE(path.GetPointAtDistance(boundary, point));
    EXPECT_NEAR(10.0f, point.x, 1e-4f) << "the earlier segment's end";
    // Beyond the length fails; exactly at the length gives the last point, (0,10,0).
    EXPECT_FALSE(path.GetPointAtDistance(length + 1, point));
    ASSERT_TRUE(path.GetPointAtDistance(length, point));
    EXPECT_NEAR(10.0f, point.y, 1e-4f);

    // Index 3 removes the last point; index 99 removes nothing, leaving 3.
    path.RemovePoint(3);
    path.RemovePoint(99);
    EXPECT_EQ(3u, path.GetPointCount());
    // The comma operator calls GetLength first and compares only the segment count.
    EXPECT_EQ(2u, (path.GetLength(), path.GetSegments().size()));
    path.Clear();
    EXPECT_EQ(0u, path.GetPointCount());
}

TEST(Spline, PointsAtAChordFromAStart)
{
    CSpline path;
    // Points every 10 along x, so chord and arc distances agree: 15 from distance 20 is x = 35.
    for (int i = 0; i <= 10; ++i)
        path.AddPoint(D3DXVECTOR3(10.0f * i, 0, 0));
    D3DXVECTOR3 point;
    path.GetPointAtChordDistance(20, 15, point);
    EXPECT_NEAR(35.0f, point.x, 1e-2f);
    path.GetPointAtChordDistance(90, 50, point);
    EXPECT_EQ(D3DXVECTOR3(100, 0, 0), point) << "past the end: the last point";
    path.GetPointAtChordDistance(20, 0, point);
    EXPECT_NEAR(20.0f, point.x, 1e-3f) << "no chord: the start";
    // A zero or negative chord returns the start point.
    path.GetPointAtChordDistance(20, -5, point);
    EXPECT_NEAR(20.0f, point.x, 1e-3f);
}

TEST(Spline, DebugDrawings)
{
    CRecordingDevice device;
    const CScopedManagerDevice scope(&device);
    CSpline::TCatmullRomSegment segment = StraightSegment();
    const uint32_t level = scope.Manager()->GetStateLevel();
    DrawSplineSegment(segment, D3DXCOLOR(1, 0.5f, 0, 1));
    EXPECT_EQ(100u, device.CountCalls("DrawPrimitiveUP"));
    // An unchanged state level shows the drawing popped every state it pushed.
    EXPECT_EQ(level, scope.Manager()->GetStateLevel());
    // The first texture factor set is the packed drawing colour.
    uint64_t factor = 0;
    for (const SDeviceCall& call : device.GetCallsOf("SetRenderState"))
        if (call.Args[0] == D3DRS_TEXTUREFACTOR && factor == 0)
            factor = call.Args[1];
    EXPECT_EQ(0xFFFF8000u, factor) << "the colour goes through the texture factor while drawing";

    CSpline path;
    path.AddPoint(D3DXVECTOR3(0, 0, 0));
    path.AddPoint(D3DXVECTOR3(10, 0, 0));
    device.ClearCalls();
    path.DrawDirection(5, 2, D3DXCOLOR(1, 1, 1, 1));
    EXPECT_EQ(1u, device.CountCalls("DrawPrimitiveUP"));
    CDebugInfo& overlay = *CDebugInfo::GetInstance();
    overlay.ClearFrame();
    path.DrawDebug(D3DXCOLOR(1, 1, 1, 1));
    // At least 990 lines of two vertices each reach the overlay.
    EXPECT_GE(overlay.GetWorldLines().GetVertices().size(), 2u * 990);
    EXPECT_EQ(10.0f, CrossLength(D3DXVECTOR3(2, 0, 0), D3DXVECTOR3(0, 5, 0)));
}
}  // namespace
