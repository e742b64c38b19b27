/*
 * Google Test cases for the geometry and matrix helpers, mostly table driven. They cover ray and
 * slab tests against the box from -1 to 1, and direction/angle round trips that include degenerate
 * vectors. They also cover shortest-arc interpolation, sphere tests against a scaled and moved
 * box, float classification, and matrix decomposition and blending. Each table loop streams its
 * input so a failure names its case.
 */
#include "Engine/Scene/Graph/GeometryHelpers.h"
#include "Engine/Scene/Graph/MatrixHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
const D3DXVECTOR3 kUnitMin(-1, -1, -1);
const D3DXVECTOR3 kUnitMax(1, 1, 1);

TEST(GeometryHelpers, RaysAgainstTheUnitBox)
{
    const struct
    {
        D3DXVECTOR3 origin;
        D3DXVECTOR3 direction;
        bool hits;
    } cases[] = {
        {{0, 0, -5}, {0, 0, 1}, true},
        {{0, 0, -5}, {0, 0, -1}, false},      // the box lies behind
        {{-5, 0.5f, -0.5f}, {1, 0, 0}, true}, // parallel to y and z, inside their slabs
        {{-5, 1.5f, 0}, {1, 0, 0}, false},    // parallel, outside the y slab
        {{0, 0, 0}, {0, 1, 0}, true},         // starting inside
        {{-5, -5, -5}, {1, 1, 1}, true},
        {{-5, 5, 0}, {1, 0, 0}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.hits, RayIntersectsBox(c.origin, c.direction, kUnitMin, kUnitMax))
            << c.origin.x << " " << c.origin.y << " " << c.origin.z;
}

TEST(GeometryHelpers, SlabClipNarrowsTheInterval)
{
    float tNear = -kFloatMax;
    float tFar = kFloatMax;
    // From -5 at speed 2, the slab [-1, 1] is entered at t = 2 and left at t = 3.
    EXPECT_TRUE(ClipRaySlab(-5, 2, -1, 1, tNear, tFar));
    EXPECT_FLOAT_EQ(2.0f, tNear);
    EXPECT_FLOAT_EQ(3.0f, tFar);
    float near2 = -kFloatMax;
    float far2 = kFloatMax;
    // A false return for a parallel ray leaves the interval untouched, so near2 and far2 can be
    // reused.
    EXPECT_FALSE(ClipRaySlab(2, 0, -1, 1, near2, far2)) << "parallel and outside";
    EXPECT_TRUE(ClipRaySlab(0, 1e-6f, -1, 1, near2, far2)) << "parallel and inside";
    // 1e-6 is below the near-zero threshold, so the previous call counts as parallel and near2
    // keeps its seed.
    EXPECT_EQ(-kFloatMax, near2);
}

TEST(GeometryHelpers, DirectionsAndAngles)
{
    const struct
    {
        D3DXVECTOR3 direction;
        float yaw;
        float pitch;
    } cases[] = {
        {{1, 0, 0}, 0, 0},
        {{-1, 0, 0}, kPi, 0},
        {{0, 1, 0}, kPi / 2, 0},
        {{0, 0, 1}, 0, -kPi / 2},
        {{0, 0, 0}, 0, 0},
        {{0, 0, 2}, 0, 0},                // not unit: z outside [-1, 1] gives pitch 0
        {{1e-30f, 1.1f, 0}, kPi / 2, 0},  // the quotient rounds past 1
    };
    for (const auto& c : cases)
    {
        // Seeding with -1 makes any output the function failed to write show up as a mismatch.
        float yaw = -1;
        float pitch = -1;
        DirectionToAngles(c.direction, &yaw, &pitch);
        EXPECT_NEAR(c.yaw, yaw, 1e-6f) << c.direction.x << " " << c.direction.y << " " << c.direction.z;
        EXPECT_NEAR(c.pitch, pitch, 1e-6f) << c.direction.x << " " << c.direction.y << " " << c.direction.z;
    }
    // Round trip: the angles come back within 1e-5, and z equals sin 0.3 because pitch -0.3 tilts
    // the unit x axis upward.
    D3DXVECTOR3 direction;
    AnglesToDirection(&direction, 0.7f, -0.3f);
    float yaw = 0;
    float pitch = 0;
    DirectionToAngles(direction, &yaw, &pitch);
    EXPECT_NEAR(0.7f, yaw, 1e-5f);
    EXPECT_NEAR(-0.3f, pitch, 1e-5f);
    EXPECT_NEAR(std::sin(0.3f), direction.z, 1e-6f);
    // Null outputs must be skipped without writing.
    DirectionToAngles(direction, nullptr, nullptr);
}

TEST(GeometryHelpers, AnglesInterpolateTheShortWay)
{
    // From 3 to -3 the shorter arc passes through pi, so the midpoint is about 3.1416 rather than
    // 0.
    EXPECT_NEAR(3.1416f, LerpAngle(3.0f, -3.0f, 0.5f), 1e-4f);
    EXPECT_NEAR(0.5f, LerpAngle(0.0f, 1.0f, 0.5f), 1e-6f);
    D3DXVECTOR3 halfway;
    InterpolateDirection(D3DXVECTOR3(2, 0, 0), D3DXVECTOR3(0, 5, 0), 0.5f, &halfway);
    EXPECT_NEAR(std::sqrt(0.5f), halfway.x, 1e-6f);
    EXPECT_NEAR(std::sqrt(0.5f), halfway.y, 1e-6f);
}

TEST(GeometryHelpers, SpheresAgainstBoxes)
{
    EXPECT_TRUE(SphereIntersectsBox(kUnitMin, kUnitMax, 0, D3DXVECTOR3(0.5f, 0, 0)));
    // (2,0,0) lies exactly one unit from the box, so radius 1 touches it and 0.9 misses.
    EXPECT_TRUE(SphereIntersectsBox(kUnitMin, kUnitMax, 1, D3DXVECTOR3(2, 0, 0)));
    EXPECT_FALSE(SphereIntersectsBox(kUnitMin, kUnitMax, 0.9f, D3DXVECTOR3(2, 0, 0)));
    D3DXMATRIX placement;
    D3DXMatrixScaling(&placement, 10, 10, 10);
    placement._41 = 100;
    // The box spans 90 to 110 along x in the world.
    EXPECT_TRUE(SphereIntersectsTransformedBox(kUnitMin, kUnitMax, 5, placement, D3DXVECTOR3(114, 0, 0)));
    EXPECT_FALSE(SphereIntersectsTransformedBox(kUnitMin, kUnitMax, 3, placement, D3DXVECTOR3(114, 0, 0)));
    D3DXMATRIX flat;
    // Zero z scale makes the matrix singular.
    D3DXMatrixScaling(&flat, 1, 1, 0);
    EXPECT_FALSE(SphereIntersectsTransformedBox(kUnitMin, kUnitMax, 5, flat, D3DXVECTOR3(0, 0, 0)))
        << "a matrix without an inverse";
}

TEST(GeometryHelpers, FloatClassification)
{
    EXPECT_FALSE(IsNearZero(1e-5f));
    EXPECT_FALSE(IsNearZero(-1e-5f));
    EXPECT_TRUE(IsNearZero(-0.0f));
    EXPECT_TRUE(IsNearZero(9e-6f));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(IsNaNFloat(nan));
    EXPECT_TRUE(IsNaNDouble(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(IsNaNFloat(1.0f));
    const struct
    {
        float value;
        EFloatClass kind;
    } cases[] = {
        {nan, kFloatNaN}, {std::numeric_limits<float>::infinity(), kFloatInfinite}, {0.0f, kFloatZero},
        {1.0f, kFloatNormal}, {1e-40f, kFloatSubnormal},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.kind, FloatClass(c.value)) << c.value;
    float a = 1;
    float b = 2;
    SwapFloats(a, b);
    EXPECT_EQ(2.0f, a);
}

TEST(MatrixHelpers, DecomposeAndBlend)
{
    D3DXMATRIX scale;
    D3DXMATRIX rotation;
    D3DXMATRIX translation;
    D3DXMatrixScaling(&scale, 2, 2, 2);
    D3DXMatrixRotationZ(&rotation, 0.5f);
    D3DXMatrixTranslation(&translation, 1, 2, 3);
    // With a uniform scale of 2 every column has length 2, so decomposition recovers all three
    // factors.
    const D3DXMATRIX world = scale * rotation * translation;
    D3DXMATRIX t;
    D3DXMATRIX s;
    D3DXMATRIX r;
    DecomposeMatrix(world, &t, &s, &r);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_NEAR(translation[i], t[i], 1e-6f);
        EXPECT_NEAR(scale[i], s[i], 1e-6f);
        EXPECT_NEAR(rotation[i], r[i], 1e-6f);
    }
    D3DXMATRIX degenerate;
    // A zero x scale gives column 0 zero length; its rotation column is then zero instead of NaN.
    D3DXMatrixScaling(&degenerate, 0, 1, 1);
    DecomposeMatrix(degenerate, &t, &s, &r);
    EXPECT_TRUE(IsFiniteMatrix(r)) << "a zero column stays zero";
    EXPECT_EQ(0.0f, r._11);

    // At t = 0.25 each element is 0.75 of scale plus 0.25 of translation: _11 is 1.75 and _43 is
    // 0.75.
    const D3DXMATRIX blend = LerpMatrix(scale, translation, 0.25f);
    EXPECT_FLOAT_EQ(0.75f * 2 + 0.25f * 1, blend._11);
    EXPECT_FLOAT_EQ(0.25f * 3, blend._43);
}
}  // namespace
