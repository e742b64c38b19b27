// The six planes of a view frustum and the tests on them. A plane is (a, b, c, d); a point p lies
// inside when a p.x + b p.y + c p.z + d is not negative, so a point on a plane counts as inside.
// The planes come from a combined matrix: view x projection gives world-space planes, world x view
// x projection the planes in the object's own space. They are not normalised.
#pragma once

#include <d3dx9math.h>

#include <array>

enum EFrustumPlane
{
    kFrustumLeft,
    kFrustumRight,
    kFrustumTop,
    kFrustumBottom,
    kFrustumNear,
    kFrustumFar,
    kFrustumPlaneCount
};

using FrustumPlanes = std::array<D3DXPLANE, kFrustumPlaneCount>;

// All six planes (0, 0, 0, 0).
FrustumPlanes MakeEmptyFrustum();
// In the order of EFrustumPlane.
void ExtractFrustumPlanes(FrustumPlanes& planes, const D3DXMATRIX& matrix);
// a p.x + b p.y + c p.z + d.
float PlaneDistance(const D3DXPLANE& plane, const D3DXVECTOR3& point);
// The one inside test of the scene code: a point on the plane, or one whose distance is NaN, is
// inside.
bool IsInsidePlane(const D3DXPLANE& plane, const D3DXVECTOR3& point);
bool IsPointInFrustum(const FrustumPlanes& planes, const D3DXVECTOR3& point);
// Scales all four components by the reciprocal length of the first three; a vector of no length
// stays as it is.
void NormalizeVector4(float* vector);
