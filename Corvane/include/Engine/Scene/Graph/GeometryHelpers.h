// Small stateless geometry of the scene graph: rays and spheres against axis-aligned boxes, a
// direction and its yaw and pitch angles (and interpolation between them), and float
// classification. Vectors are three floats, matrices D3DX row-vector matrices, angles radians; the
// world is Z-up, yaw turns about Z from +X toward +Y and a positive pitch points downwards.
#pragma once

#include <d3dx9math.h>

#include <cstdint>

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
// The smallest change the scene code treats as a change (FLT_EPSILON).
constexpr float kFloatEpsilon = 1.1920929e-7f;
constexpr float kFloatMax = 3.4028235e38f;

// True within 1e-5 of zero, both bounds excluded.
bool IsNearZero(float x);

// One slab of a ray-box test: narrows [tNear, tFar] by the slab from min to max along one axis.
// A direction component near zero only asks whether the origin lies inside the slab.
bool ClipRaySlab(float origin, float direction, float slabMin, float slabMax, float& tNear, float& tFar);
// A ray that starts inside the box hits it; a box wholly behind the origin does not.
bool RayIntersectsBox(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXVECTOR3& boxMin,
                      const D3DXVECTOR3& boxMax);

// Yaw and pitch of a unit direction; either output may be null. A vertical or zero direction has
// yaw 0, a zero direction pitch 0.
void DirectionToAngles(const D3DXVECTOR3& direction, float* yaw, float* pitch);
// (cos pitch cos yaw, cos pitch sin yaw, -sin pitch): the inverse of DirectionToAngles.
D3DXVECTOR3* AnglesToDirection(D3DXVECTOR3* out, float yaw, float pitch);
// From a toward b by t, the short way round the circle.
float LerpAngle(float a, float b, float t);
// Interpolates yaw and pitch of the two directions (normalised first).
D3DXVECTOR3* InterpolateDirection(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float t, D3DXVECTOR3* out);

bool SphereIntersectsBox(const D3DXVECTOR3& boxMin, const D3DXVECTOR3& boxMax, float radius,
                         const D3DXVECTOR3& centre);
// The box lies in the object space of the matrix, the sphere in world space; the radius is carried
// into object space along the world Z axis. False for a matrix without an inverse.
bool SphereIntersectsTransformedBox(const D3DXVECTOR3& boxMin, const D3DXVECTOR3& boxMax, float radius,
                                    const D3DXMATRIX& matrix, const D3DXVECTOR3& centre);

void SwapFloats(float& a, float& b);
bool IsNaNDouble(double x);
bool IsNaNFloat(float x);

// The classification codes the scene code compares against.
enum EFloatClass : int32_t
{
    kFloatSubnormal = -2,
    kFloatNormal = -1,
    kFloatZero = 0,
    kFloatInfinite = 1,
    kFloatNaN = 2,
};
EFloatClass FloatClass(float x);

// Three floats x, y, z (as Object::GetWorldPosition hands them out) as a vector.
inline D3DXVECTOR3 ToVector3(const float* xyz)
{
    return D3DXVECTOR3(xyz[0], xyz[1], xyz[2]);
}

// True when every component is finite.
bool IsFiniteVector(const D3DXVECTOR3& vector);
bool IsFiniteMatrix(const D3DXMATRIX& matrix);
