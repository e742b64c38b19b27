// Ray queries against a mesh's triangles: over all of them in world space, or through the triangle
// octree in the mesh's own space once built.
#include "Engine/Scene/Graph/GeometryHelpers.h"
#include "Engine/Scene/Mesh/Mesh.h"
#include "Engine/Scene/Culling/TriBoxOverlap.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace
{
// The root is depth 0, so a leaf is at least 1/64 of the root's edge.
constexpr int32_t kMaxOctreeDepth = 6;

// Children centres in this order of signs (x, y, z).
constexpr float kChildSigns[8][3] = {{+1, +1, +1}, {+1, +1, -1}, {-1, +1, -1}, {-1, +1, +1},
                                     {+1, -1, +1}, {+1, -1, -1}, {-1, -1, -1}, {-1, -1, +1}};

// The scale is the cell's full edge on each axis (twice half), so a point on a cell face maps to
// ±0.5. For example, with centre 0 and half 1, the point (1, 0.5, 0) becomes (0.5, 0.25, 0).
D3DXVECTOR3 ToCellUnits(const D3DXVECTOR3& p, const D3DXVECTOR3& centre, float half)
{
    const D3DXVECTOR3 scale = (centre + D3DXVECTOR3(half, half, half)) - (centre - D3DXVECTOR3(half, half, half));
    const D3DXVECTOR3 offset = p - centre;
    return D3DXVECTOR3(offset.x / scale.x, offset.y / scale.y, offset.z / scale.z);
}
}  // namespace

// Solves origin + t·direction = p0 + u·e1 + v·e2 by ratios of triple products over det. u ≥ 0, v ≥
// 0 and u + v ≤ 1 keep the point inside the triangle, edges and corners included. The direction
// need not be unit length, and out is the hit point, not a distance. Either face of the triangle
// can be hit.
bool IntersectRayTriangle(D3DXVECTOR3& out, const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& p2,
                          const D3DXVECTOR3& origin, const D3DXVECTOR3& direction)
{
    const D3DXVECTOR3 e1 = p1 - p0;
    const D3DXVECTOR3 e2 = p2 - p0;
    D3DXVECTOR3 p;
    D3DXVec3Cross(&p, &direction, &e2);
    const float det = D3DXVec3Dot(&e1, &p);
    // A det this close to 0 means the direction lies in, or nearly in, the triangle's plane, and
    // the divisions below would explode.
    if (det > -kFloatEpsilon && det < kFloatEpsilon)
        return false;
    const D3DXVECTOR3 s = origin - p0;
    const float u = D3DXVec3Dot(&s, &p) / det;
    if (u < 0.0f || u > 1.0f)
        return false;
    D3DXVECTOR3 q;
    D3DXVec3Cross(&q, &s, &e1);
    const float v = D3DXVec3Dot(&direction, &q) / det;
    if (v < 0.0f || u + v > 1.0f)
        return false;
    const float t = D3DXVec3Dot(&e2, &q) / det;
    // The line behind the origin is no hit: picking would find objects behind the eye.
    if (!(t >= 0.0f))
        return false;
    out = origin + t * direction;
    return true;
}

// Keeps the triangles that overlap the cube of the given edge around centre. It stops at one
// triangle or fewer, or at the depth limit. Otherwise it builds eight children of half the edge,
// each filtered from this node's kept triangles only, and leaves this node's own list empty. A
// triangle that overlaps several cells is kept in each of them.
TriangleOctreeNode BuildTriangleOctreeNode(float edge, const D3DXVECTOR3& centre,
                                           const std::vector<TriangleOctreeNode::Triangle>& triangles,
                                           const std::vector<D3DXVECTOR3>& positions, int32_t depth)
{
    TriangleOctreeNode node;
    node.centre = centre;
    node.edge = edge;
    const float half = edge / 2;
    std::vector<TriangleOctreeNode::Triangle> kept;
    for (const TriangleOctreeNode::Triangle& triangle : triangles)
    {
        const D3DXVECTOR3 a = ToCellUnits(positions[triangle[0]], centre, half);
        const D3DXVECTOR3 b = ToCellUnits(positions[triangle[1]], centre, half);
        const D3DXVECTOR3 c = ToCellUnits(positions[triangle[2]], centre, half);
        if (TriBoxOverlap(a, b, c) == 0)
            kept.push_back(triangle);
    }
    // Example: two triangles in opposite octants split the root once, and each child then holds
    // one triangle or none and stops.
    if (kept.size() <= 1 || depth >= kMaxOctreeDepth)
    {
        node.triangles = std::move(kept);
        return node;
    }
    node.children.reserve(8);
    for (const auto& sign : kChildSigns)
    {
        // The child centres lie a quarter edge from the centre on each axis, in kChildSigns order,
        // so (+,+,+) is child 0 and (-,-,-) is child 6.
        const D3DXVECTOR3 childCentre = centre + D3DXVECTOR3(sign[0], sign[1], sign[2]) * (edge / 4);
        node.children.push_back(BuildTriangleOctreeNode(half, childCentre, kept, positions, depth + 1));
    }
    return node;
}

// Answers with the first hit it meets, not a search for the nearest one. This node's triangles are
// tried first, then the children by the distance from the origin to their centres. hit is written
// only by a successful triangle test.
bool TriangleOctreeNode::IntersectRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction,
                                      const std::vector<D3DXVECTOR3>& positions, D3DXVECTOR3& hit) const
{
    const D3DXVECTOR3 half(edge / 2, edge / 2, edge / 2);
    // A ray that misses this cell skips its triangles and its whole subtree.
    if (!RayIntersectsBox(origin, direction, centre - half, centre + half))
        return false;
    for (const Triangle& triangle : triangles)
        if (IntersectRayTriangle(hit, positions[triangle[0]], positions[triangle[1]], positions[triangle[2]], origin,
                                 direction))
            return true;
    std::vector<size_t> order(children.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::vector<float> distance(children.size());
    for (size_t i = 0; i < children.size(); ++i)
    {
        const D3DXVECTOR3 offset = children[i].centre - origin;
        distance[i] = D3DXVec3Length(&offset);
    }
    // The sort is stable, so children at equal distances keep kChildSigns order.
    std::stable_sort(order.begin(), order.end(), [&distance](size_t a, size_t b) { return distance[a] < distance[b]; });
    for (const size_t i : order)
        if (children[i].IntersectRay(origin, direction, positions, hit))
            return true;
    return false;
}

// Caches every vertex position in the mesh's own space for the octree, which indexes them by
// vertex number. The root cube is centred on the origin with an edge twice the largest absolute
// corner coordinate, so it holds the bounding box even when the box is off centre; corners
// reaching 1 give edge 2.
void Mesh::BuildTriangleOctree()
{
    m_Positions.clear();
    for (uint32_t v = 0; v < m_uVertexCount; ++v)
        m_Positions.push_back(GetVertexPosition(v));
    std::vector<TriangleOctreeNode::Triangle> triangles;
    const std::vector<uint16_t>& indices = *m_pIndexData;
    // Faces for which the index data runs short are left out.
    for (uint32_t face = 0; face < m_uFaceCount && 3 * face + 2 < indices.size(); ++face)
        triangles.push_back({indices[3 * face], indices[3 * face + 1], indices[3 * face + 2]});
    float extent = 0;
    for (const D3DXVECTOR3& corner : m_Corners)
        extent = std::max({extent, std::fabs(corner.x), std::fabs(corner.y), std::fabs(corner.z)});
    m_TriangleOctree = BuildTriangleOctreeNode(2 * extent, D3DXVECTOR3(0, 0, 0), triangles, m_Positions, 0);
}

// With an octree, the origin goes through the inverse of world and the direction through world's
// transpose; the local hit comes back through world, and face is not written. A world with no
// inverse answers false. Without an octree, every face is moved into world space on each call and
// the nearest hit by distance wins.
bool Mesh::IntersectRay(D3DXVECTOR3& hit, uint32_t& face, const D3DXVECTOR3& origin, const D3DXVECTOR3& direction,
                        const D3DXMATRIX& world) const
{
    if (!m_TriangleOctree.IsEmpty())
    {
        D3DXMATRIX inverse;
        if (!D3DXMatrixInverse(&inverse, nullptr, &world))
            return false;
        D3DXMATRIX transposed;
        D3DXMatrixTranspose(&transposed, &world);
        D3DXVECTOR3 localOrigin;
        D3DXVECTOR3 localDirection;
        D3DXVec3TransformCoord(&localOrigin, &origin, &inverse);
        D3DXVec3TransformNormal(&localDirection, &direction, &transposed);
        D3DXVECTOR3 localHit;
        if (!m_TriangleOctree.IntersectRay(localOrigin, localDirection, m_Positions, localHit))
            return false;
        D3DXVec3TransformCoord(&hit, &localHit, &world);
        return true;
    }
    bool found = false;
    float best = kFloatMax;
    const std::vector<uint16_t>& indices = *m_pIndexData;
    // Stops at the face count or at the end of the index data, whichever comes first.
    for (uint32_t first = 0; first + 2 < 3 * m_uFaceCount && first + 2 < indices.size(); first += 3)
    {
        D3DXVECTOR3 corners[3];
        for (int k = 0; k < 3; ++k)
        {
            const D3DXVECTOR3 local = GetVertexPosition(indices[first + k]);
            D3DXVec3TransformCoord(&corners[k], &local, &world);
        }
        D3DXVECTOR3 point;
        if (!IntersectRayTriangle(point, corners[0], corners[1], corners[2], origin, direction))
            continue;
        const D3DXVECTOR3 offset = point - origin;
        const float distance = std::sqrt(D3DXVec3Dot(&offset, &offset));
        // Strict less-than keeps the first of equally distant faces.
        if (distance < best)
        {
            best = distance;
            hit = point;
            face = first / 3;
            found = true;
        }
    }
    return found;
}

// For callers that do not need the face.
bool Mesh::IntersectRay(D3DXVECTOR3& hit, const D3DXVECTOR3& origin, const D3DXVECTOR3& direction,
                        const D3DXMATRIX& world) const
{
    uint32_t face = 0;
    return IntersectRay(hit, face, origin, direction, world);
}
