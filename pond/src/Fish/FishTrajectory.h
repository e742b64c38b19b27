// A fish's planned path: a chain of Catmull-Rom pieces through the points its planner chose, read
// by path distance. Piece i runs from point i to point i + 1 with the points on either side as its
// outer control points; the newest point is only the last piece's look-ahead control point.
//   FishTrajectory path;
//   path.Build({start});
//   path.AppendPoint(next);
//   const PointDir pose = path.GetPoseAt(0.5f * path.GetEndDistance());
#pragma once

#include "AquaStaticGrid.h"

#include "Engine/Scene/Animation/Spline.h"

#include <vector>

// One piece of a path with the path distances where it starts and ends.
struct FishPathSegment
{
    CSpline::TCatmullRomSegment Segment;
    float StartDistance = 0;
    float EndDistance = 0;
};

class FishTrajectory
{
public:
    // Replaces the path by one through the points; fewer than three points are completed with jittered
    // copies of the first (three random draws each) in front of it.
    void Build(std::vector<D3DXVECTOR3> points);
    // One more piece whose look-ahead control point is the point; nothing on an empty path.
    void AppendPoint(const D3DXVECTOR3& point);
    // The last control point with the unit direction towards it; (0, 0, 0) heading +x when empty.
    PointDir GetEndPose() const;
    // Point and unit direction at a path distance. Callers keep 0.2 away from the end, where the
    // look-ahead falls off the path; an empty path answers its end pose.
    PointDir GetPoseAt(float distance);
    float GetEndDistance() const { return m_Segments.empty() ? 0.0f : m_Segments.back().EndDistance; }
    // The start distances of the pieces from the one holding from onwards, then the end less 0.2.
    void CollectSampleDistances(float from, std::vector<float>& out) const;
    void Clear() { m_Segments.clear(); }

    bool IsEmpty() const { return m_Segments.empty(); }
    const std::vector<FishPathSegment>& GetSegments() const { return m_Segments; }
    // The piece holding the distance: the later one at a shared boundary, piece 0 when none does.
    // The path must not be empty.
    size_t FindSegment(float distance) const;

private:
    void AddSegment(const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& p2, const D3DXVECTOR3& p3);
    D3DXVECTOR3 PointAt(float distance);

    std::vector<FishPathSegment> m_Segments;
};
