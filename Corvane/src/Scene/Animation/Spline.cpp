/*
 * Keeps an ordered list of control points and turns it into a chain of segments, one per
 * neighbouring pair of points, each built from four points with the end points repeated at the
 * ends. Each segment stores the arc distances where it starts and ends, and each point stores the
 * distance at which it is reached. A distance query picks the covering segment and maps the
 * distance linearly onto that segment's parameter. Adding or removing points marks the spline
 * dirty, and the next query rebuilds it. The chord query walks the arc in small steps until the
 * straight-line distance from a start point brackets the wanted chord, then solves for the point
 * between the two samples.
 */
#include "Engine/Scene/Animation/Spline.h"

#include "Engine/Overlay/DebugInfo.h"
#include "Engine/Scene/Graph/GeometryHelpers.h"
#include "Engine/Utils/FloatMath.h"
#include "Engine/Utils/Log.h"
#include "Scene/Animation/SplineDrawing.h"

#include <algorithm>
#include <cmath>

namespace
{
// DrawDebug samples at i × 0.001 of the length, so 1000 samples cover distances 0 up to 0.999 of
// the length.
constexpr int kDebugChords = 1000;
// The chord search walks in twentieths of the chord; a walk this long has lost its way.
constexpr int kMaxChordSteps = 100000;

float Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const D3DXVECTOR3 offset = a - b;
    return D3DXVec3Length(&offset);
}

// Clamping keeps asin within its domain, so float rounding just past ±1 cannot turn the cosine
// into NaN.
float ClampedCosAsin(float sine)
{
    return std::cos(std::asin(std::clamp(sine, -1.0f, 1.0f)));
}
}  // namespace

void CSpline::AddPoint(const D3DXVECTOR3& position)
{
    m_Points.push_back({0.0f, position});
    m_bDirty = true;
}

// The spline is marked dirty even when the index is out of range and nothing was removed.
void CSpline::RemovePoint(size_t index)
{
    if (index < m_Points.size())
        m_Points.erase(m_Points.begin() + index);
    m_bDirty = true;
}

void CSpline::Clear()
{
    m_Points.clear();
    m_Segments.clear();
}

// The last point's arc position equals the total length once Rebuild has run.
float CSpline::GetLength()
{
    if (m_bDirty)
        Rebuild();
    return m_Points.empty() ? 0.0f : m_Points.back().fArcPosition;
}

void CSpline::Rebuild()
{
    m_Segments.clear();
    const size_t count = m_Points.size();
    // With fewer than two points the dirty flag stays set, so every later query tries again and
    // logs again.
    if (count < 2)
    {
        LogPrint(GlobalLog, "Error: spline must have more than one point!");
        return;
    }
    m_Segments.reserve(count - 1);
    m_bDirty = false;
    // Indices are clamped to the list. With three points the segments use (p0, p0, p1, p2) and
    // (p0, p1, p2, p2).
    const auto point = [this, count](ptrdiff_t index) {
        return m_Points[std::clamp<ptrdiff_t>(index, 0, static_cast<ptrdiff_t>(count) - 1)].Position;
    };
    float end = 0;
    for (ptrdiff_t k = 0; k + 1 < static_cast<ptrdiff_t>(count); ++k)
    {
        auto entry = std::make_shared<TSplineSegment>();
        entry->fStart = end;
        entry->Segment.SetPoints(point(k - 1), point(k), point(k + 1), point(k + 2));
        entry->fEnd = entry->fStart + entry->Segment.GetLength();
        end = entry->fEnd;
        m_Points[k + 1].fArcPosition = end;
        m_Segments.push_back(std::move(entry));
    }
}

// The bounds are inclusive, so a distance on a shared boundary resolves to the earlier segment.
// Outside 0 to the total length the result is false and the point is left unchanged. A segment of
// zero length yields its point at parameter 0.
bool CSpline::GetPointAtDistance(float distance, D3DXVECTOR3& point)
{
    if (m_bDirty)
        Rebuild();
    for (const std::shared_ptr<TSplineSegment>& entry : m_Segments)
    {
        if (!(entry->fStart <= distance && distance <= entry->fEnd))
            continue;
        const float span = entry->fEnd - entry->fStart;
        point = entry->Segment.GetPoint(span > 0 ? (distance - entry->fStart) / span : 0.0f);
        // Only a successful query updates m_Direction, which DrawDirection reads right afterwards.
        m_Direction = entry->Segment.GetDirection();
        return true;
    }
    return false;
}

// A chord is never longer than the arc it spans, so the wanted point lies at least the chord's
// length along the arc. The walk therefore starts one step short of that: a chord of 2 gives a
// step of 0.1 and a first sample at start + 1.9.
void CSpline::GetPointAtChordDistance(float startDistance, float chord, D3DXVECTOR3& point)
{
    D3DXVECTOR3 from;
    if (!GetPointAtDistance(startDistance, from))
    {
        if (!m_Points.empty())
            point = m_Points.back().Position;
        return;
    }
    // A chord that is zero, negative or NaN returns the start point itself.
    if (!(chord > 0))
    {
        point = from;
        return;
    }
    const float step = chord * 0.05f;
    float distance = startDistance + chord - step;
    D3DXVECTOR3 closePoint;
    if (!GetPointAtDistance(distance, closePoint))
    {
        point = m_Points.back().Position;
        return;
    }
    float nearDistance = Distance(closePoint, from);
    for (int i = 0; i < kMaxChordSteps; ++i)
    {
        const float next = distance + step;
        D3DXVECTOR3 distantPoint;
        // The walk stops once the step is too small to change the float distance, or once the arc
        // runs out.
        if (next == distance || !GetPointAtDistance(next, distantPoint))
            break;
        distance = next;
        const float farDistance = Distance(distantPoint, from);
        if (nearDistance <= chord && chord <= farDistance)
        {
            // The point on the chord from the closer to the farther sample at the wanted distance.
            D3DXVECTOR3 back = closePoint - distantPoint;
            if (D3DXVec3LengthSq(&back) > 0)
                D3DXVec3Normalize(&back, &back);
            // When the closer sample coincides with the start, the wanted point lies a full chord
            // along the line through the samples.
            if (nearDistance < kFloatEpsilon)
            {
                point = closePoint - back * chord;
                return;
            }
            // height is the start point's distance from the line through the two samples. Along
            // that line, the closer sample lies nearDistance × cos from the foot of the
            // perpendicular, and the wanted point lies chord × cos(asin(height / chord)) from it,
            // so their difference is the offset from the closer sample.
            const float height = farDistance * CrossLength((from - distantPoint) / farDistance, back);
            const float nearSine = CrossLength((from - closePoint) / nearDistance, back);
            point = closePoint - back * (chord * ClampedCosAsin(height / chord) - nearDistance * ClampedCosAsin(nearSine));
            return;
        }
        closePoint = distantPoint;
        nearDistance = farDistance;
    }
    point = m_Points.back().Position;
}

// The curve is drawn as straight lines between the samples, and each control point also gets a
// marker.
void CSpline::DrawDebug(const D3DXCOLOR& color)
{
    if (m_Points.empty())
        return;
    CDebugInfo& overlay = *CDebugInfo::GetInstance();
    const float length = GetLength();
    D3DXVECTOR3 previous = m_Points.front().Position;
    for (int i = 0; i < kDebugChords; ++i)
    {
        D3DXVECTOR3 point;
        if (!GetPointAtDistance(i * 0.001f * length, point))
            continue;
        overlay.AddLine(previous, point, color);
        previous = point;
    }
    for (const SPoint& point : m_Points)
        overlay.AddPointMarker(point.Position, color);
}

// The direction comes from the GetPointAtDistance call just above, so the two must stay in this
// order.
void CSpline::DrawDirection(float distance, float length, const D3DXCOLOR& color)
{
    D3DXVECTOR3 point;
    if (!GetPointAtDistance(distance, point))
        return;
    D3DXVECTOR3 direction = m_Direction;
    if (D3DXVec3LengthSq(&direction) > 0)
        D3DXVec3Normalize(&direction, &direction);
    const CSplineLineDraw draw(color);
    if (draw.GetDevice())
        DrawLine(point, draw.GetDevice(), point + direction * length);
}
