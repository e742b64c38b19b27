// A cubic cell tree over the triangles of one mesh, in the mesh's own space, that answers ray
// queries without testing every triangle. A triangle lies in every leaf it touches; a cell stops
// splitting at one triangle or at depth 6. Built by Mesh::BuildTriangleOctree.
#pragma once

#include <d3dx9math.h>

#include <array>
#include <cstdint>
#include <vector>

struct TriangleOctreeNode
{
    using Triangle = std::array<uint32_t, 3>;

    // Leaves only.
    std::vector<Triangle> triangles;
    // None, or eight.
    std::vector<TriangleOctreeNode> children;
    D3DXVECTOR3 centre{0, 0, 0};
    float edge = 0;

    bool IsEmpty() const { return triangles.empty() && children.empty(); }
    // The first hit met: a cell's triangles in order, children nearest centre first. Not always
    // the nearest hit.
    bool IntersectRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const std::vector<D3DXVECTOR3>& positions,
                      D3DXVECTOR3& hit) const;
};

// The cell of the edge and centre holding those of the triangles that touch it, split further.
TriangleOctreeNode BuildTriangleOctreeNode(float edge, const D3DXVECTOR3& centre,
                                           const std::vector<TriangleOctreeNode::Triangle>& triangles,
                                           const std::vector<D3DXVECTOR3>& positions, int32_t depth);

// Moller-Trumbore: the point where the ray meets the triangle p0 p1 p2. Only points at or ahead of
// the origin count; a ray parallel to the triangle's plane misses it.
bool IntersectRayTriangle(D3DXVECTOR3& out, const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& p2,
                          const D3DXVECTOR3& origin, const D3DXVECTOR3& direction);
