/*
 * Geometry and float utilities: slab tests that clip a ray against an axis-aligned box, conversion
 * between a direction and yaw/pitch angles, sphere-against-box tests, and NaN, class and
 * finiteness checks. InterpolateDirection chains the angle functions: it normalizes, calls
 * DirectionToAngles, runs LerpAngle on each angle, then calls AnglesToDirection.
 */
#include "Engine/Scene/Graph/GeometryHelpers.h"

#include "Engine/Utils/FloatMath.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kNearZero = 1e-5f;

// asin that treats a NaN result as 0, as the angle conversions want for degenerate input.
float ASinOrZero(float x)
{
    const float angle = ASinF(x);
    return IsNaNFloat(angle) ? 0.0f : angle;
}
}  // namespace

// True only strictly inside (-1e-5, 1e-5): 1e-5 is false, while 9e-6 and -0.0 are true.
bool IsNearZero(float x)
{
    return x > 0 ? x < kNearZero : x > -kNearZero;
}

// Narrows a caller-seeded [tNear, tFar] to this axis's slab; origin -5, direction 2 and slab [-1,
// 1] give t1 = 3 and t2 = 2, so the interval becomes [2, 3]. A parallel ray only checks that it
// starts inside and leaves the interval alone.
bool ClipRaySlab(float origin, float direction, float slabMin, float slabMax, float& tNear, float& tFar)
{
    if (IsNearZero(direction))
        return slabMin <= origin && origin <= slabMax;
    if ((origin < slabMin && direction < 0) || (origin > slabMax && direction > 0))
        return false;
    const float t1 = (slabMax - origin) / direction;
    const float t2 = (slabMin - origin) / direction;
    tNear = std::max(tNear, std::min(t1, t2));
    tFar = std::min(tFar, std::max(t1, t2));
    return tNear <= tFar && tFar >= 0;
}

// The ray is a half-line, so a start inside the box (tNear negative, tFar positive) counts as a
// hit; from (-5,-5,-5) along (1,1,1) every axis gives [4, 6].
bool RayIntersectsBox(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXVECTOR3& boxMin,
                      const D3DXVECTOR3& boxMax)
{
    float tNear = -kFloatMax;
    float tFar = kFloatMax;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float o = origin[axis];
        const float d = direction[axis];
        const float low = boxMin[axis];
        const float high = boxMax[axis];
        if (FabsF(d) < kNearZero)
        {
            if (o < low || o > high)
                return false;
            continue;
        }
        if ((o < low && d < 0) || (o > high && d > 0))
            return false;
        const float inverse = 1.0f / d;
        float t1 = (low - o) * inverse;
        float t2 = (high - o) * inverse;
        if (t1 > t2)
            SwapFloats(t1, t2);
        tNear = std::max(tNear, t1);
        tFar = std::min(tFar, t2);
        if (tNear > tFar || tFar < 0)
            return false;
    }
    return true;
}

// Yaw is asin(y / xy length), mirrored to pi - yaw for negative x, so (-1,0,0) gives pi; pitch is
// -asin(z) and needs unit length, since z outside [-1, 1] yields 0. A null pointer skips that
// output.
void DirectionToAngles(const D3DXVECTOR3& direction, float* yaw, float* pitch)
{
    if (yaw)
    {
        // Rounding can put the quotient a hair beyond 1 for an almost vertical yaw plane; the
        // angle is then a quarter turn, not the 0 that asin's NaN would give.
        const float quotient = direction.y / SqrtF(direction.x * direction.x + direction.y * direction.y);
        *yaw = IsNaNFloat(quotient) ? 0.0f : ASinOrZero(std::clamp(quotient, -1.0f, 1.0f));
        if (direction.x < 0)
            *yaw = kPi - *yaw;
    }
    if (pitch)
        *pitch = -ASinOrZero(direction.z);
}

// Rotates unit x about y by pitch, then about z by yaw, giving (cos p cos y, cos p sin y, -sin p),
// which DirectionToAngles maps back to the same angles.
D3DXVECTOR3* AnglesToDirection(D3DXVECTOR3* out, float yaw, float pitch)
{
    D3DXMATRIX pitchRotation;
    D3DXMATRIX yawRotation;
    D3DXMatrixRotationY(&pitchRotation, pitch);
    D3DXMatrixRotationZ(&yawRotation, yaw);
    const D3DXMATRIX rotation = pitchRotation * yawRotation;
    const D3DXVECTOR3 unitX(1, 0, 0);
    return D3DXVec3TransformCoord(out, &unitX, &rotation);
}

// Takes the shorter arc: from 3 to -3 the gap -6 becomes 2pi - 6 = 0.283, so t = 0.5 gives about
// 3.1416, not 0. The result is not wrapped into a range.
float LerpAngle(float a, float b, float t)
{
    float d = b - a;
    if (FabsF(d) > kPi)
        d = (d < 0 ? 1.0f : -1.0f) * (kTwoPi - FabsF(d));
    return a + d * t;
}

D3DXVECTOR3* InterpolateDirection(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float t, D3DXVECTOR3* out)
{
    D3DXVECTOR3 unitFrom;
    D3DXVECTOR3 unitTo;
    D3DXVec3Normalize(&unitFrom, &from);
    D3DXVec3Normalize(&unitTo, &to);
    float yawFrom = 0;
    float pitchFrom = 0;
    float yawTo = 0;
    float pitchTo = 0;
    DirectionToAngles(unitFrom, &yawFrom, &pitchFrom);
    DirectionToAngles(unitTo, &yawTo, &pitchTo);
    return AnglesToDirection(out, LerpAngle(yawFrom, yawTo, t), LerpAngle(pitchFrom, pitchTo, t));
}

// Sums squared distances on the axes where the centre lies outside the box; touching counts, so
// radius 1 at (2,0,0) hits the box [-1, 1].
bool SphereIntersectsBox(const D3DXVECTOR3& boxMin, const D3DXVECTOR3& boxMax, float radius,
                         const D3DXVECTOR3& centre)
{
    float squared = 0;
    for (int axis = 0; axis < 3; ++axis)
    {
        if (centre[axis] < boxMin[axis])
            squared += (centre[axis] - boxMin[axis]) * (centre[axis] - boxMin[axis]);
        else if (centre[axis] > boxMax[axis])
            squared += (centre[axis] - boxMax[axis]) * (centre[axis] - boxMax[axis]);
    }
    return squared <= radius * radius;
}

bool SphereIntersectsTransformedBox(const D3DXVECTOR3& boxMin, const D3DXVECTOR3& boxMax, float radius,
                                    const D3DXMATRIX& matrix, const D3DXVECTOR3& centre)
{
    D3DXMATRIX inverse;
    if (!D3DXMatrixInverse(&inverse, nullptr, &matrix))
        return false;
    // The radius is carried into box space by a point one radius along world z, so scale 10 turns
    // radius 5 into 0.5; a singular matrix has already returned false.
    const D3DXVECTOR3 rim = centre + D3DXVECTOR3(0, 0, radius);
    D3DXVECTOR3 localCentre;
    D3DXVECTOR3 localRim;
    D3DXVec3TransformCoord(&localCentre, &centre, &inverse);
    D3DXVec3TransformCoord(&localRim, &rim, &inverse);
    const D3DXVECTOR3 span = localRim - localCentre;
    return SphereIntersectsBox(boxMin, boxMax, D3DXVec3Length(&span), localCentre);
}

void SwapFloats(float& a, float& b)
{
    std::swap(a, b);
}

bool IsNaNDouble(double x)
{
    return std::fpclassify(x) == FP_NAN;
}

bool IsNaNFloat(float x)
{
    // NaN is the only value unequal to itself.
    return x != x;
}

EFloatClass FloatClass(float x)
{
    switch (std::fpclassify(x))
    {
    case FP_NAN:
        return kFloatNaN;
    case FP_INFINITE:
        return kFloatInfinite;
    case FP_ZERO:
        return kFloatZero;
    case FP_SUBNORMAL:
        return kFloatSubnormal;
    default:
        return kFloatNormal;
    }
}

bool IsFiniteVector(const D3DXVECTOR3& vector)
{
    return std::isfinite(vector.x) && std::isfinite(vector.y) && std::isfinite(vector.z);
}

bool IsFiniteMatrix(const D3DXMATRIX& matrix)
{
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(static_cast<const float*>(matrix)[i]))
            return false;
    return true;
}
