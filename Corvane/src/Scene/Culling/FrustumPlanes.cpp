/*
 * Builds the six view-volume planes from a combined transform and tests points against them. A
 * point is inside when no plane gives it a negative distance. Planes are left unnormalised, so
 * distances are in matrix-scaled units; NormalizeVector4 rescales a plane when true lengths are
 * needed.
 */
#include "Engine/Scene/Culling/FrustumPlanes.h"

#include "Engine/Utils/FloatMath.h"

FrustumPlanes MakeEmptyFrustum()
{
    FrustumPlanes planes;
    planes.fill(D3DXPLANE(0, 0, 0, 0));
    return planes;
}

void ExtractFrustumPlanes(FrustumPlanes& planes, const D3DXMATRIX& m)
{
    // Each plane adds a matrix column to the fourth or subtracts it, which turns the row-vector
    // clip tests -w <= x <= w, -w <= y <= w and 0 <= z <= w into dot products. Near uses the third
    // column alone because its bound is 0, not -w.
    planes[kFrustumLeft] = D3DXPLANE(m._11 + m._14, m._21 + m._24, m._31 + m._34, m._41 + m._44);
    planes[kFrustumRight] = D3DXPLANE(m._14 - m._11, m._24 - m._21, m._34 - m._31, m._44 - m._41);
    planes[kFrustumTop] = D3DXPLANE(m._14 - m._12, m._24 - m._22, m._34 - m._32, m._44 - m._42);
    planes[kFrustumBottom] = D3DXPLANE(m._14 + m._12, m._24 + m._22, m._34 + m._32, m._44 + m._42);
    planes[kFrustumNear] = D3DXPLANE(m._13, m._23, m._33, m._43);
    planes[kFrustumFar] = D3DXPLANE(m._14 - m._13, m._24 - m._23, m._34 - m._33, m._44 - m._43);
}

float PlaneDistance(const D3DXPLANE& plane, const D3DXVECTOR3& point)
{
    return plane.a * point.x + plane.b * point.y + plane.c * point.z + plane.d;
}

bool IsInsidePlane(const D3DXPLANE& plane, const D3DXVECTOR3& point)
{
    // Written as "not below zero", so a point exactly on the plane and a NaN distance both count
    // as inside.
    return !(PlaneDistance(plane, point) < 0);
}

bool IsPointInFrustum(const FrustumPlanes& planes, const D3DXVECTOR3& point)
{
    for (const D3DXPLANE& plane : planes)
        if (!IsInsidePlane(plane, point))
            return false;
    return true;
}

void NormalizeVector4(float* vector)
{
    // Only the normal's three parts set the length, but all four parts are divided so the offset
    // scales with it. For example, {0, 3, 4, 10} becomes {0, 0.6, 0.8, 2}.
    const float length = SqrtF(vector[0] * vector[0] + vector[1] * vector[1] + vector[2] * vector[2]);
    // A zero or NaN length leaves the vector as it is instead of dividing by it.
    if (!(length > 0))
        return;
    const float inverse = 1.0f / length;
    for (int i = 0; i < 4; ++i)
        vector[i] *= inverse;
}
