/*
 * Builds and queries a fish path made of Catmull-Rom pieces, each stored with the running path
 * distances where it starts and ends. Build seeds the chain from a point list, AppendPoint extends
 * it by reusing the last piece's last three control points, and AddSegment stacks each new piece's
 * distance range on the current end distance. Lookups go through FindSegment, which maps a
 * distance to a piece, and PointAt, which turns that distance into the piece's local parameter.
 * GetPoseAt pairs that point with the unit direction towards the point kLookAhead further on.
 */
#include "FishTrajectory.h"

#include "Engine/Utils/FloatMath.h"

namespace
{
// The look-ahead of a pose's direction, and how far from the end the last sample stays.
constexpr double kLookAhead = 0.1;
constexpr double kEndMargin = 0.2;

float DrawJitter()
{
    // Maps a draw in [0, 1] to [-1, 1]: a draw of 0.25 gives -0.5.
    return 2.0f * RandomRange(0.0f, 1.0f) - 1.0f;
}

const PointDir kEmptyPose{D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 0, 0)};
}  // namespace

void FishTrajectory::Build(std::vector<D3DXVECTOR3> points)
{
    Clear();
    if (points.empty())
        return;
    const D3DXVECTOR3 first = points.front();
    // Each pass puts a new jittered copy of the first point in front, so one point P becomes (q2,
    // q1, P) with the later copy first; each copy takes three draws, in x, y, z order.
    while (points.size() < 3)
    {
        D3DXVECTOR3 jittered = first;
        jittered.x += DrawJitter();
        jittered.y += DrawJitter();
        jittered.z += DrawJitter();
        points.insert(points.begin(), jittered);
    }
    // The first piece doubles point 0 as its outer control point so the curve starts exactly at
    // point 0; the loop then slides a window of four, so n points give n - 2 pieces (7 give 5, 3
    // give 1).
    AddSegment(points[0], points[0], points[1], points[2]);
    for (size_t i = 1; i + 2 < points.size(); ++i)
        AddSegment(points[i - 1], points[i], points[i + 1], points[i + 2]);
}

void FishTrajectory::AppendPoint(const D3DXVECTOR3& point)
{
    if (m_Segments.empty())
        return;
    const CSpline::TCatmullRomSegment& last = m_Segments.back().Segment;
    // Shifts the window by one: the new piece runs from the old piece's p2 to its old look-ahead
    // point p3, and the appended point becomes the new look-ahead.
    AddSegment(last.GetControlPoint(1), last.GetControlPoint(2), last.GetControlPoint(3), point);
}

void FishTrajectory::AddSegment(const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& p2,
                                const D3DXVECTOR3& p3)
{
    FishPathSegment piece;
    piece.Segment.SetPoints(p0, p1, p2, p3);
    piece.StartDistance = GetEndDistance();
    piece.EndDistance = piece.StartDistance + piece.Segment.GetLength();
    m_Segments.push_back(std::move(piece));
}

PointDir FishTrajectory::GetEndPose() const
{
    if (m_Segments.empty())
        return kEmptyPose;
    const CSpline::TCatmullRomSegment& last = m_Segments.back().Segment;
    PointDir pose{last.GetControlPoint(3), last.GetControlPoint(3) - last.GetControlPoint(2)};
    D3DXVec3Normalize(&pose.Dir, &pose.Dir);
    return pose;
}

size_t FishTrajectory::FindSegment(float distance) const
{
    // Searching from the back makes a distance on a shared boundary resolve to the later piece; a
    // distance outside every range falls through to piece 0.
    for (size_t i = m_Segments.size(); i-- > 0;)
        if (m_Segments[i].StartDistance <= distance && distance <= m_Segments[i].EndDistance)
            return i;
    return 0;
}

D3DXVECTOR3 FishTrajectory::PointAt(float distance)
{
    FishPathSegment& piece = m_Segments[FindSegment(distance)];
    const float length = piece.EndDistance - piece.StartDistance;
    // A piece between two equal points has no length: its only point is its start.
    const float u = length > 0 ? (distance - piece.StartDistance) / length : 0.0f;
    return piece.Segment.GetPoint(u);
}

PointDir FishTrajectory::GetPoseAt(float distance)
{
    if (m_Segments.empty())
        return kEmptyPose;
    PointDir pose;
    pose.Point = PointAt(distance);
    const D3DXVECTOR3 ahead = PointAt(static_cast<float>(distance + kLookAhead));
    const D3DXVECTOR3 step = ahead - pose.Point;
    D3DXVec3Normalize(&pose.Dir, &step);
    return pose;
}

void FishTrajectory::CollectSampleDistances(float from, std::vector<float>& out) const
{
    out.clear();
    if (m_Segments.empty())
        return;
    for (size_t i = FindSegment(from); i < m_Segments.size(); ++i)
        out.push_back(m_Segments[i].StartDistance);
    out.push_back(static_cast<float>(GetEndDistance() - kEndMargin));
}
