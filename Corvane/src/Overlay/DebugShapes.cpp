// The debug overlay's world-space shapes. Every shape appends each vertex and then its index, so a
// queue's index list always runs 0, 1, 2, ... and no vertex is shared.
#include "Engine/Overlay/DebugInfo.h"

#include "Engine/Utils/FloatMath.h"
#include "Overlay/OverlayDraw.h"

#include <d3dx9math.h>

namespace
{
// Each step is a full turn divided by its segment count, e.g. 40 × 0.15707964 ≈ 6.2832, so the
// last segment of a circle, cone rim or cylinder ends back at its start.
constexpr int kCircleSegments = 40;
constexpr float kCircleStep = 0.15707964f;  // 2 pi / 40
constexpr int kConeSegments = 20;
constexpr float kConeStep = 0.31415927f;  // pi / 10
constexpr int kCylinderSteps = 80;
constexpr float kCylinderStep = 0.07853982f;  // 2 pi / 80
constexpr float kMarkerHalfWidth = 2.5f;
constexpr float kMarkerHalfHeight = 3.75f;
// The single-precision value one step below 0.1: the half width of an arrow's shaft.
constexpr float kShaftHalfWidth = 0.099999994f;
// When the normal is close to Z the circle's frame is built on Y instead.
constexpr float kNearlyZ = 0.9f;
// The arrow keeps Z as its side axis until its direction is this close to +Z, a tighter limit than
// circles use.
constexpr float kArrowNearlyZ = 0.99f;

// The box edges as corner pairs: two rings of four and the four edges between them.
constexpr int kBoxEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                  {6, 7}, {7, 4}, {4, 0}, {5, 1}, {6, 2}, {7, 3}};

D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    D3DXVECTOR3 result;
    D3DXVec3Cross(&result, &a, &b);
    return result;
}

D3DXVECTOR3 Normalised(const D3DXVECTOR3& v)
{
    D3DXVECTOR3 result;
    D3DXVec3Normalize(&result, &v);
    return result;
}

// The two (unnormalised) axes of the plane a circle or cylinder around the normal lies in.
void CircleFrame(const D3DXVECTOR3& normal, D3DXVECTOR3& u, D3DXVECTOR3& w)
{
    // A normal with z above 0.9 lies near Z and would give a short cross product, so Y is used
    // instead. The axes are not normalised: a unit normal along X gives u = (0, -1, 0) and w = (0,
    // 0, -1), both unit length, while a normal at an angle to the chosen axis gives shorter axes
    // and a smaller drawn radius.
    const D3DXVECTOR3 up = normal.z > kNearlyZ ? D3DXVECTOR3(0.0f, 1.0f, 0.0f) : D3DXVECTOR3(0.0f, 0.0f, 1.0f);
    u = Cross(normal, up);
    w = Cross(normal, u);
}

D3DXVECTOR3 OnCircle(const D3DXVECTOR3& centre, const D3DXVECTOR3& u, const D3DXVECTOR3& w, float radius, float angle)
{
    // Angle 0 lands at centre + u × radius and a quarter turn lands at centre + w × radius.
    return centre + u * (radius * CosF(angle)) + w * (radius * SinF(angle));
}

// Corners 0-3 on the +Z face and 4-7 on the -Z face, each face in the same turn.
void BoxCorners(const D3DXVECTOR3& half, D3DXVECTOR3 corners[8])
{
    // Consecutive sign pairs differ in one sign only, so corners i and i + 1 share a face edge,
    // which kBoxEdges relies on.
    const float signs[4][2] = {{-1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}};
    for (int i = 0; i < 4; ++i)
    {
        corners[i] = D3DXVECTOR3(signs[i][0] * half.x, signs[i][1] * half.y, half.z);
        corners[i + 4] = D3DXVECTOR3(signs[i][0] * half.x, signs[i][1] * half.y, -half.z);
    }
}
}  // namespace

void CDebugInfo::AddWorldVertex(const D3DXVECTOR3& position, D3DCOLOR color)
{
    // The index passed on is the value AddVertex returns for the vertex just added.
    m_WorldLines.AddIndex(m_WorldLines.AddVertex({position.x, position.y, position.z, color}));
}

void CDebugInfo::AddLineColored(const D3DXVECTOR3& from, const D3DXVECTOR3& to, D3DCOLOR color)
{
    AddWorldVertex(from, color);
    AddWorldVertex(to, color);
}

void CDebugInfo::AddTriangleColored(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& c, D3DCOLOR color)
{
    for (const D3DXVECTOR3* corner : {&a, &b, &c})
        m_Triangles.AddIndex(m_Triangles.AddVertex({corner->x, corner->y, corner->z, color}));
}

void CDebugInfo::AddScreenLine(float x0, float y0, float x1, float y1, D3DCOLOR color)
{
    m_ScreenLines.AddIndex(m_ScreenLines.AddVertex({x0, y0, 0.0f, 1.0f, color}));
    m_ScreenLines.AddIndex(m_ScreenLines.AddVertex({x1, y1, 0.0f, 1.0f, color}));
}

void CDebugInfo::AddLine(const D3DXVECTOR3& from, const D3DXVECTOR3& to, const float* color)
{
    AddLineColored(from, to, ColorToD3D(color));
}

void CDebugInfo::AddTriangle(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& c, const float* color)
{
    AddTriangleColored(a, b, c, ColorToD3D(color));
}

void CDebugInfo::AddLine2D(const D3DXVECTOR2& from, const D3DXVECTOR2& to, const float* color)
{
    AddScreenLine(from.x, from.y, to.x, to.y, ColorToD3D(color));
}

// The corners must be in BoxCorners' order, or the twelve kBoxEdges lines cross the faces instead
// of outlining them.
void CDebugInfo::AddBox(const D3DXVECTOR3 corners[8], const float* color)
{
    const D3DCOLOR packed = ColorToD3D(color);
    for (const auto& edge : kBoxEdges)
        AddLineColored(corners[edge[0]], corners[edge[1]], packed);
}

void CDebugInfo::AddOrientedBox(const D3DXVECTOR3& centre, const D3DXVECTOR3& size, const D3DXMATRIX& orientation,
                                const float* color)
{
    D3DXVECTOR3 corners[8];
    // Half the size, so a size of (2, 4, 6) gives corners at (±1, ±2, ±3) before rotation.
    BoxCorners(size * 0.5f, corners);
    for (D3DXVECTOR3& corner : corners)
    {
        // TransformNormal ignores the matrix's translation row, so only rotation and scale apply,
        // and the centre is added afterwards.
        D3DXVec3TransformNormal(&corner, &corner, &orientation);
        corner += centre;
    }
    AddBox(corners, color);
}

void CDebugInfo::AddAxisAlignedBox(const D3DXVECTOR3& centre, float width, float height, float depth,
                                   const float* color)
{
    D3DXVECTOR3 corners[8];
    BoxCorners(D3DXVECTOR3(width, height, depth) * 0.5f, corners);
    for (D3DXVECTOR3& corner : corners)
        corner += centre;
    AddBox(corners, color);
}

void CDebugInfo::AddGrid(const D3DXVECTOR3& centre, float width, float height, int32_t columns, int32_t rows,
                         const float* color)
{
    // Fewer than one column or row draws nothing, which also keeps the divisions below off zero.
    if (columns < 1 || rows < 1)
        return;
    const D3DCOLOR packed = ColorToD3D(color);
    for (int32_t i = 0; i <= columns; ++i)
    {
        // Draws columns + 1 lines parallel to Y in the plane z = centre.z. Width 10 with 2 columns
        // puts them at centre.x - 5, centre.x and centre.x + 5.
        const float x = centre.x + float(i) * (width / float(columns)) - width / 2.0f;
        AddLineColored(D3DXVECTOR3(x, centre.y + height / 2.0f, centre.z),
                       D3DXVECTOR3(x, centre.y - height / 2.0f, centre.z), packed);
    }
    for (int32_t j = 0; j <= rows; ++j)
    {
        const float y = centre.y + float(j) * (height / float(rows)) - height / 2.0f;
        AddLineColored(D3DXVECTOR3(centre.x + width / 2.0f, y, centre.z),
                       D3DXVECTOR3(centre.x - width / 2.0f, y, centre.z), packed);
    }
}

void CDebugInfo::AddPointMarker(const D3DXVECTOR3& point, const float* color)
{
    const D3DCOLOR packed = ColorToD3D(color);
    const float h = kMarkerHalfWidth;
    // Four lines form the square and eight run to the two apexes: twelve in all, the outline of a
    // double pyramid.
    const D3DXVECTOR3 corners[4] = {point + D3DXVECTOR3(-h, -h, 0.0f), point + D3DXVECTOR3(-h, h, 0.0f),
                                    point + D3DXVECTOR3(h, h, 0.0f), point + D3DXVECTOR3(h, -h, 0.0f)};
    for (int i = 0; i < 4; ++i)
        AddLineColored(corners[i], corners[(i + 1) % 4], packed);
    for (const float apexHeight : {kMarkerHalfHeight, -kMarkerHalfHeight})
    {
        const D3DXVECTOR3 apex = point + D3DXVECTOR3(0.0f, 0.0f, apexHeight);
        for (const D3DXVECTOR3& corner : corners)
            AddLineColored(corner, apex, packed);
    }
}

void CDebugInfo::AddCircle(const D3DXVECTOR3& centre, const D3DXVECTOR3& normal, const float* color, float radius)
{
    const D3DCOLOR packed = ColorToD3D(color);
    D3DXVECTOR3 u, w;
    CircleFrame(normal, u, w);
    for (int k = 0; k < kCircleSegments; ++k)
    {
        // Both ends of each segment are computed, so a circle adds 80 vertices for its 40 lines.
        const float a = float(k) * kCircleStep;
        AddLineColored(OnCircle(centre, u, w, radius, a), OnCircle(centre, u, w, radius, a + kCircleStep), packed);
    }
}

void CDebugInfo::AddSphere(const D3DXVECTOR3& centre, const float* color, float radius)
{
    // Circles around X, Y and Z each get unit-length frames from CircleFrame, so all three circles
    // have the full radius.
    AddCircle(centre, D3DXVECTOR3(1.0f, 0.0f, 0.0f), color, radius);
    AddCircle(centre, D3DXVECTOR3(0.0f, 1.0f, 0.0f), color, radius);
    AddCircle(centre, D3DXVECTOR3(0.0f, 0.0f, 1.0f), color, radius);
}

void CDebugInfo::AddCone(const D3DXVECTOR3& base, const D3DXVECTOR3& axis, float height, float radius,
                         const float* color)
{
    const D3DCOLOR packed = ColorToD3D(color);
    const D3DXVECTOR3 apex = base + axis * height;
    // Unlike in CircleFrame, u and w are normalised here, so the rim has the given radius while
    // the axis length scales only the apex distance.
    const D3DXVECTOR3 u = Normalised(Cross(axis, D3DXVECTOR3(0.0f, 1.0f, 0.0f)));
    const D3DXVECTOR3 w = Normalised(Cross(axis, u));
    D3DXVECTOR3 previous;
    // The rim's last point repeats its first.
    for (int i = 0; i <= kConeSegments; ++i)
    {
        // The points at i = 0 and i = 20 coincide. This gives 20 rim lines and 21 apex lines, with
        // the first apex line drawn twice.
        const D3DXVECTOR3 point = OnCircle(base, u, w, radius, float(i) * kConeStep);
        if (i > 0)
            AddLineColored(previous, point, packed);
        AddLineColored(apex, point, packed);
        previous = point;
    }
}

void CDebugInfo::AddCylinder(const D3DXVECTOR3& base, const D3DXVECTOR3& axis, float length, float radius,
                             bool farSpokes, bool nearSpokes, const float* color, float startAngle)
{
    const D3DCOLOR packed = ColorToD3D(color);
    D3DXVECTOR3 u, w;
    CircleFrame(axis, u, w);
    const D3DXVECTOR3 offset = axis * length;
    // startAngle turns where each segment and spoke begins; the angle grows by one step per pass,
    // and 80 passes make a full turn.
    float a = startAngle;
    for (int step = 0; step < kCylinderSteps; ++step, a += kCylinderStep)
    {
        // Each step adds a near rim segment, the matching far rim segment and a side line, plus up
        // to two spokes from the base centre.
        const D3DXVECTOR3 nearA = OnCircle(base, u, w, radius, a);
        const D3DXVECTOR3 nearB = OnCircle(base, u, w, radius, a + kCylinderStep);
        const D3DXVECTOR3 farA = nearA + offset;
        AddLineColored(nearA, nearB, packed);
        if (nearSpokes)
            AddLineColored(base, nearA, packed);
        AddLineColored(farA, nearB + offset, packed);
        // From the base centre: the far spokes form a cone inside the cylinder.
        if (farSpokes)
            AddLineColored(base, farA, packed);
        AddLineColored(nearA, farA, packed);
    }
}

void CDebugInfo::AddArrow(const D3DXVECTOR3& from, const D3DXVECTOR3& to, const float* color)
{
    const D3DCOLOR packed = ColorToD3D(color);
    // The arrow head is two crossed triangles and the shaft is two crossed quads of two triangles
    // each, so six triangles in all.
    const D3DXVECTOR3 d = Normalised(to - from);
    const D3DXVECTOR3 side = d.z < kArrowNearlyZ ? D3DXVECTOR3(0.0f, 0.0f, 1.0f) : D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    const D3DXVECTOR3 u = Normalised(Cross(d, side));
    const D3DXVECTOR3 v = Normalised(Cross(d, u));
    // d is unit length, so the head always reaches one unit past the end point and is one unit
    // wide, whatever the arrow's length.
    const D3DXVECTOR3 tip = to + d;
    AddTriangleColored(to - u * 0.5f, to + u * 0.5f, tip, packed);
    AddTriangleColored(to - v * 0.5f, to + v * 0.5f, tip, packed);
    for (const D3DXVECTOR3& across : {u * kShaftHalfWidth, v * kShaftHalfWidth})
    {
        // Each quad spans the shaft and is 2 × 0.099999994 wide; its two triangles share the
        // diagonal from from - across to to + across.
        AddTriangleColored(from - across, from + across, to + across, packed);
        AddTriangleColored(to + across, to - across, from - across, packed);
    }
}
