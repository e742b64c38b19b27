/*
 * Checks TriBoxOverlap against its unit cube, centred on the origin with half-size 0.5, where 0
 * means the triangle meets the cube and 1 means it is apart. The first test uses hand-made cases
 * aimed at each stage of the function, and the second compares it with a separating-axis
 * computation on random triangles. Each hand case is also run with its corners reordered, so an
 * answer cannot depend on winding or on which corner comes first. The last test goes through
 * TriangleIntersectsBox and TriangleIntersectsBoxCorners, which map any box onto that cube; the
 * box is given as minimum and maximum, and as two corners in either order.
 */
#include "Engine/Scene/Culling/TriBoxOverlap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

namespace
{
using Triangle = std::array<std::array<float, 3>, 3>;

// Forwards the three corners as the raw float pointers TriBoxOverlap reads three coordinates from,
// and hands back its 0 or 1 unchanged so the tables can hold the expected int.
int Overlap(const Triangle& t)
{
    return TriBoxOverlap(t[0].data(), t[1].data(), t[2].data());
}

TEST(TriBoxOverlap, DecidesTheCasesOfEachStage)
{
    struct Case
    {
        const char* what;
        Triangle triangle;
        int expected;
    };
    // The corner-bevel pair traces the third prefilter. For (1.6,0,0), (0,1.6,0), (0,0,1.6), no
    // face or edge bit is shared by all three corners, but each has x+y+z = 1.6 > 1.5, so the
    // corner code returns apart. At 1.4 that bit is clear, and every edge pair shares an edge
    // bevel bit, so no segment is tried. The plane x+y+z = 1.4 meets the +++ diagonal at t = 1.4/3
    // ≈ 0.47, within 0.5 and inside the triangle, so the result is 0.
    const Case cases[] = {
        {"a corner inside", {{{0.1f, 0.2f, 0.3f}, {5, 5, 5}, {6, -5, 5}}}, 0},
        {"a corner exactly on the +x face", {{{0.5f, 0, 0}, {5, 5, 5}, {6, 1, 5}}}, 0},
        {"a corner exactly on the cube's corner", {{{-0.5f, -0.5f, -0.5f}, {-5, -5, -1}, {-6, -1, -5}}}, 0},
        {"a corner just beyond the face", {{{0.5001f, 0, 0}, {5, 5, 5}, {6, 1, 5}}}, 1},
        {"far on the +x side", {{{3, -4, 0}, {4, 5, 1}, {5, 0, -6}}}, 1},
        {"all below -z", {{{-9, -9, -0.6f}, {9, -9, -0.7f}, {0, 9, -2}}}, 1},
        {"beyond the bevel of the +x+y edge", {{{1.2f, -0.1f, -3}, {-0.1f, 1.2f, -3}, {0.6f, 0.6f, 3}}}, 1},
        {"beyond the bevel of the +++ corner", {{{1.6f, 0, 0}, {0, 1.6f, 0}, {0, 0, 1.6f}}}, 1},
        {"just inside the bevel of the +++ corner", {{{1.4f, 0, 0}, {0, 1.4f, 0}, {0, 0, 1.4f}}}, 0},
        {"an edge through the cube", {{{-3, 0.1f, 0.2f}, {3, 0.1f, 0.2f}, {0, 5, 5}}}, 0},
        {"an edge grazing the +y face", {{{-3, 0.5f, 0}, {3, 0.5f, 0}, {0, 5, 5}}}, 0},
        {"an edge passing just above the +y face", {{{-3, 0.51f, 0}, {3, 0.51f, 0}, {0, 5, 5}}}, 1},
        {"a large triangle through the centre", {{{-10, -10, 0.1f}, {10, -10, -0.1f}, {0, 10, 0}}}, 0},
        {"a large tilted triangle through the centre", {{{-9, -7, -8}, {8, -9, 9}, {2, 10, 1}}}, 0},
        {"a large triangle in a plane beside the cube", {{{-10, -10, 0.6f}, {10, -10, 0.6f}, {0, 10, 0.6f}}}, 1},
        {"a large triangle whose plane holds a face", {{{-10, -10, 0.5f}, {10, -10, 0.5f}, {0, 10, 0.5f}}}, 0},
        {"a large triangle whose plane crosses the cube off the triangle",
         {{{2, 2, -3}, {9, 2, 3}, {2, 9, 0}}},
         1},
        // The triangle's plane runs along the diagonal directions (x + y = 0 holds every corner of
        // the normal (1, 1, 0)'s plane); only the diagonals that cross it decide.
        {"parallel to two diagonals, through the cube", {{{-5, 5, -5}, {5, -5, -5}, {0, 0, 9}}}, 0},
        // Triangles in a plane of constant z or x: the cross products' other coordinates are all
        // zero there, which must not make every point of the bounding box count as inside, nor the
        // rounding of the crossing point leave the triangle's flat box.
        {"flat in a z plane, beside the cube", {{{-2.15f, 0.11f, -0.25f}, {3.05f, 1.9f, -0.25f}, {0.3f, 2.05f, -0.25f}}}, 1},
        {"flat in an x plane, beside the cube", {{{-0.25f, -2.6f, -0.6f}, {-0.25f, -0.15f, 2}, {-0.25f, 1.1f, 1.4f}}}, 1},
        {"flat in an x plane, cutting an edge of the cube",
         {{{0.48f, 1.45f, 2.74f}, {0.48f, 1.87f, -1.67f}, {0.48f, -2.4f, 0.044f}}},
         0},
        {"a point inside", {{{0.1f, 0.1f, 0.1f}, {0.1f, 0.1f, 0.1f}, {0.1f, 0.1f, 0.1f}}}, 0},
        {"a point outside", {{{0.7f, 0.1f, 0.1f}, {0.7f, 0.1f, 0.1f}, {0.7f, 0.1f, 0.1f}}}, 1},
        {"a segment through the cube", {{{-2, -2, -2}, {2, 2, 2}, {2, 2, 2}}}, 0},
        {"a segment beside the cube", {{{-2, 0.7f, -2}, {2, 0.7f, 2}, {0, 0.7f, 0}}}, 1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, Overlap(c.triangle)) << c.what;
        // Neither the order nor the direction of the corners matters.
        const Triangle turned = {c.triangle[2], c.triangle[0], c.triangle[1]};
        // Swapping two corners reverses the normal that PlaneMeetsCubeInTriangle builds, so this
        // checks that its side test accepts either sign. Turning keeps the winding but changes
        // which corner pairs the edge loop meets first.
        const Triangle flipped = {c.triangle[1], c.triangle[0], c.triangle[2]};
        EXPECT_EQ(c.expected, Overlap(turned)) << c.what << ", corners turned";
        EXPECT_EQ(c.expected, Overlap(flipped)) << c.what << ", corners flipped";
    }
}

// The separating-axis test as a second opinion: the signed gap along the 13 candidate axes (face
// normals of the cube, the triangle's normal and the nine edge crosses), each divided by the axis's
// length; the largest is positive exactly when the two are apart.
float LargestGap(const Triangle& t)
{
    using V = std::array<float, 3>;
    const auto sub = [](const V& a, const V& b) { return V{a[0] - b[0], a[1] - b[1], a[2] - b[2]}; };
    const auto cross = [](const V& a, const V& b) {
        return V{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    };
    const auto dot = [](const V& a, const V& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    // The cube's face normals come first. The triangle's normal is edges[0] × edges[1], and each
    // edge is crossed with each face normal below, giving 13 axes.
    std::vector<V> axes = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const V edges[3] = {sub(t[1], t[0]), sub(t[2], t[1]), sub(t[0], t[2])};
    axes.push_back(cross(edges[0], edges[1]));
    for (const V& e : edges)
        for (int axis = 0; axis < 3; ++axis)
        {
            V unit = {0, 0, 0};
            unit[axis] = 1;
            axes.push_back(cross(unit, e));
        }
    float largest = -1e30f;
    for (const V& a : axes)
    {
        const float length = std::sqrt(dot(a, a));
        // A degenerate axis is skipped rather than compared, such as the cross of an edge with the
        // axis it runs along, or the normal of a triangle collapsed to a point.
        if (length < 1e-6f)
            continue;
        const float p[3] = {dot(a, t[0]), dot(a, t[1]), dot(a, t[2])};
        // The cube's projection radius along a is half the sum of |a|'s components, since every
        // cube corner is (±0.5, ±0.5, ±0.5); for a = (1, 1, 0) it is 1.
        const float radius = 0.5f * (std::fabs(a[0]) + std::fabs(a[1]) + std::fabs(a[2]));
        // The gap is positive when the triangle's projected interval lies wholly above [−radius,
        // radius] or wholly below it. For example, corners projecting to 2..3 against radius 0.5
        // give max(1.5, −3.5) = 1.5.
        const float gap = std::max(*std::min_element(p, p + 3) - radius, -radius - *std::max_element(p, p + 3));
        // Dividing by the length puts gaps along differently scaled axes in the cube's own units,
        // which the 1e-3 threshold of the random test relies on.
        largest = std::max(largest, gap / length);
    }
    return largest;
}

TEST(TriBoxOverlap, AgreesWithTheSeparatingAxisTest)
{
    // A fixed seed keeps the random triangles, and so any failure message, the same from run to
    // run.
    std::mt19937 random(15);
    struct Family
    {
        const char* what;
        float spread;
        float size;
        // -1: corners anywhere; 0 to 2: all corners share that coordinate, as in an axis plane.
        int flatAxis;
    };
    const Family families[] = {
        {"small triangles near the cube", 1.2f, 0.6f, -1},
        {"long thin ones", 1.5f, 4.0f, -1},
        {"large ones around it", 3.0f, 12.0f, -1},
        {"flat in z planes", 1.0f, 3.0f, 2},
        {"flat in x planes", 1.0f, 3.0f, 0},
    };
    for (const Family& family : families)
    {
        SCOPED_TRACE(family.what);
        std::uniform_real_distribution<float> centre(-family.spread, family.spread);
        std::uniform_real_distribution<float> corner(-family.size, family.size);
        int tested = 0;
        for (int i = 0; i < 20000; ++i)
        {
            const float c[3] = {centre(random), centre(random), centre(random)};
            Triangle t;
            // Each corner is the shared centre plus its own offset. On flatAxis the offset is
            // exactly 0, so all three corners share that coordinate bit for bit.
            for (auto& v : t)
                for (int axis = 0; axis < 3; ++axis)
                    v[axis] = c[axis] + (axis == family.flatAxis ? 0.0f : corner(random));
            const float gap = LargestGap(t);
            // Within a hair of touching both answers are right.
            if (std::fabs(gap) < 1e-3f)
                continue;
            ++tested;
            // A positive gap means some axis separates the two, which TriBoxOverlap must report as
            // 1; a negative gap must give 0.
            ASSERT_EQ(gap > 0 ? 1 : 0, Overlap(t))
                << "gap " << gap << " corners (" << t[0][0] << ", " << t[0][1] << ", " << t[0][2] << ") ("
                << t[1][0] << ", " << t[1][1] << ", " << t[1][2] << ") (" << t[2][0] << ", " << t[2][1] << ", "
                << t[2][2] << ")";
        }
        // At most 1000 of the 20000 triangles may fall in the skipped near-touching band, so each
        // family still decides mostly clear cases.
        EXPECT_GT(tested, 19000);
    }
}

TEST(TriangleIntersectsBox, MapsTheBoxOntoTheCube)
{
    struct Case
    {
        const char* what;
        std::array<float, 3> a;
        std::array<float, 3> b;
        std::array<float, 9> triangle;
        bool expected;
    };
    // The box (10,20,30)–(12,24,31) has centre (11,22,30.5) and extent (2,4,1), so the triangle
    // corner (11,21,30.5) maps to (0,−0.25,0), inside the cube. The maximum corner (12,24,31) maps
    // to (0.5,0.5,0.5), which counts as inside because the face tests are strict. The box without
    // height has a y extent of 0, so it is refused before any mapping.
    const Case cases[] = {
        {"inside a box away from the origin", {10, 20, 30}, {12, 24, 31}, {11, 21, 30.5f, 50, 50, 50, 60, 40, 50}, true},
        {"a corner on the box's maximum corner", {10, 20, 30}, {12, 24, 31}, {12, 24, 31, 50, 50, 50, 60, 40, 50}, true},
        {"beside the box", {10, 20, 30}, {12, 24, 31}, {12.1f, 21, 30.5f, 13, 23, 30, 14, 21, 31}, false},
        {"through a flat, wide box", {-100, -1, -100}, {100, 1, 100}, {-50, -5, 0, 50, -5, 0, 0, 5, 0}, true},
        {"corners given the other way round", {12, 24, 31}, {10, 20, 30}, {11, 21, 30.5f, 50, 50, 50, 60, 40, 50}, true},
        {"a box without height", {10, 20, 30}, {12, 20, 31}, {11, 19, 30.5f, 11, 21, 30.5f, 12, 21, 30}, false},
    };
    for (const Case& c : cases)
    {
        // TriangleIntersectsBox takes minimum then maximum. The corner forms get a and b as
        // written and then swapped, which only flips the sign of the extent the cube mapping
        // divides by.
        const float minimum[3] = {std::min(c.a[0], c.b[0]), std::min(c.a[1], c.b[1]), std::min(c.a[2], c.b[2])};
        const float maximum[3] = {std::max(c.a[0], c.b[0]), std::max(c.a[1], c.b[1]), std::max(c.a[2], c.b[2])};
        EXPECT_EQ(c.expected, TriangleIntersectsBox(minimum, maximum, c.triangle.data())) << c.what;
        EXPECT_EQ(c.expected, TriangleIntersectsBoxCorners(c.a.data(), c.b.data(), &c.triangle[0], &c.triangle[3],
                                                           &c.triangle[6]))
            << c.what << ", by corners";
        EXPECT_EQ(c.expected, TriangleIntersectsBoxCorners(c.b.data(), c.a.data(), &c.triangle[0], &c.triangle[3],
                                                           &c.triangle[6]))
            << c.what << ", by corners swapped";
    }
}
} // namespace
