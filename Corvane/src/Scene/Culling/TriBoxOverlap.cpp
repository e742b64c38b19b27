#include "Engine/Scene/Culling/TriBoxOverlap.h"

#include <cmath>
#include <cstdint>

namespace
{
constexpr int kIntersects = 0;
constexpr int kApart = 1;
constexpr float kHalf = 0.5f;
// Plane denominators and cross-product components within this of zero count as zero.
constexpr float kTolerance = 1e-4f;

// The six face planes in the order of their outcode bits: +x, -x, +y, -y, +z, -z.
constexpr uint32_t kFaceBits = 0x3F;
// The sign choices of the bevel planes, + before -.
constexpr float kSigns[2] = {1.0f, -1.0f};

struct Vec3
{
    float x, y, z;
    float operator[](int axis) const { return axis == 0 ? x : axis == 1 ? y : z; }
};

Vec3 Load(const float* p)
{
    return {p[0], p[1], p[2]};
}

Vec3 operator-(const Vec3& a, const Vec3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Bit 2a: beyond +0.5 on axis a; bit 2a + 1: beyond -0.5. The comparisons are strict, so the cube's
// surface is inside.
uint32_t FaceCode(const Vec3& p)
{
    uint32_t code = 0;
    for (int axis = 0; axis < 3; ++axis)
    {
        if (p[axis] > kHalf)
            code |= 1u << (2 * axis);
        if (p[axis] < -kHalf)
            code |= 2u << (2 * axis);
    }
    return code;
}

// The twelve planes through the cube's edges: each pair of axes with the four sign choices, in the
// order ++, +-, -+, --; a bit is set when the signed sum exceeds 1.
uint32_t EdgeBevelCode(const Vec3& p)
{
    constexpr int kAxisPairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    uint32_t code = 0;
    uint32_t bit = 1;
    for (const auto& pair : kAxisPairs)
        for (const float first : kSigns)
            for (const float second : kSigns)
            {
                if (first * p[pair[0]] + second * p[pair[1]] > 1.0f)
                    code |= bit;
                bit <<= 1;
            }
    return code;
}

// The eight planes through the cube's corners, signs of x, y, z in the order +++, ++-, ..., ---;
// a bit is set when the signed sum exceeds 1.5.
uint32_t CornerBevelCode(const Vec3& p)
{
    uint32_t code = 0;
    uint32_t bit = 1;
    for (const float sx : kSigns)
        for (const float sy : kSigns)
            for (const float sz : kSigns)
            {
                if (sx * p.x + sy * p.y + sz * p.z > 1.5f)
                    code |= bit;
                bit <<= 1;
            }
    return code;
}

// Whether the segment crosses one of the face planes its endpoints lie beyond at a point on that
// face. The outcode holds the face bits of both endpoints; a plane beyond which only one endpoint
// lies has endpoints on both sides, so its denominator is not zero.
bool SegmentMeetsCube(const Vec3& p1, const Vec3& p2, uint32_t outcode)
{
    for (int plane = 0; plane < 6; ++plane)
    {
        const uint32_t bit = 1u << plane;
        if (!(outcode & bit))
            continue;
        const int axis = plane / 2;
        const float offset = plane % 2 == 0 ? kHalf : -kHalf;
        const float alpha = (offset - p1[axis]) / (p2[axis] - p1[axis]);
        const Vec3 crossing = {p1.x + alpha * (p2.x - p1.x), p1.y + alpha * (p2.y - p1.y),
                               p1.z + alpha * (p2.z - p1.z)};
        if ((FaceCode(crossing) & (kFaceBits & ~bit)) == 0)
            return true;
    }
    return false;
}

// Whether a point of the triangle's plane lies in the triangle: within its bounding box and on the
// inner side of all three edges, each side judged by the edge's cross product along the normal
// (within the tolerance, so that the edges count). Judging the signs of the cross products'
// coordinates instead would take every point of an axis-aligned triangle's bounding box for inside,
// as their coordinates off the normal are all zero; and the box, too, keeps the tolerance, as the
// crossing point of an axis-aligned plane may be rounded past it.
bool PointInTriangle(const Vec3& p, const Vec3& v1, const Vec3& v2, const Vec3& v3, const Vec3& normal)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        const float low = std::fmin(v1[axis], std::fmin(v2[axis], v3[axis]));
        const float high = std::fmax(v1[axis], std::fmax(v2[axis], v3[axis]));
        if (p[axis] > high + kTolerance || p[axis] < low - kTolerance)
            return false;
    }
    const float tolerance = kTolerance * std::sqrt(Dot(normal, normal));
    const float sides[3] = {Dot(Cross(v1 - v2, v1 - p), normal), Dot(Cross(v2 - v3, v2 - p), normal),
                            Dot(Cross(v3 - v1, v3 - p), normal)};
    const bool allAbove = sides[0] > -tolerance && sides[1] > -tolerance && sides[2] > -tolerance;
    const bool allBelow = sides[0] < tolerance && sides[1] < tolerance && sides[2] < tolerance;
    return allAbove || allBelow;
}

// Where the triangle's plane crosses one of the cube's four diagonals inside the cube, and that
// point lies in the triangle.
bool PlaneMeetsCubeInTriangle(const Vec3& v1, const Vec3& v2, const Vec3& v3)
{
    // Signs of y and z along the diagonals (x always +): +++, ++-, +-+, +--.
    constexpr float kDiagonals[4][2] = {{1.0f, 1.0f}, {1.0f, -1.0f}, {-1.0f, 1.0f}, {-1.0f, -1.0f}};
    const Vec3 normal = Cross(v1 - v2, v1 - v3);
    const float d = Dot(normal, v1);
    for (const auto& signs : kDiagonals)
    {
        const float denominator = normal.x + signs[0] * normal.y + signs[1] * normal.z;
        if (std::fabs(denominator) <= kTolerance)
            continue;
        const float t = d / denominator;
        if (std::fabs(t) <= kHalf && PointInTriangle({t, signs[0] * t, signs[1] * t}, v1, v2, v3, normal))
            return true;
    }
    return false;
}
} // namespace

int TriBoxOverlap(const float* v1, const float* v2, const float* v3)
{
    const Vec3 corners[3] = {Load(v1), Load(v2), Load(v3)};
    // Comparisons only first: a corner in the cube, then all corners beyond one face, edge or
    // corner plane.
    uint32_t codes[3];
    for (int i = 0; i < 3; ++i)
    {
        codes[i] = FaceCode(corners[i]);
        if (codes[i] == 0)
            return kIntersects;
    }
    if (codes[0] & codes[1] & codes[2])
        return kApart;
    for (int i = 0; i < 3; ++i)
        codes[i] |= EdgeBevelCode(corners[i]) << 8;
    if (codes[0] & codes[1] & codes[2])
        return kApart;
    for (int i = 0; i < 3; ++i)
        codes[i] |= CornerBevelCode(corners[i]) << 24;
    if (codes[0] & codes[1] & codes[2])
        return kApart;

    constexpr int kEdges[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    for (const auto& edge : kEdges)
    {
        const uint32_t a = codes[edge[0]];
        const uint32_t b = codes[edge[1]];
        if (!(a & b) && SegmentMeetsCube(corners[edge[0]], corners[edge[1]], a | b))
            return kIntersects;
    }
    return PlaneMeetsCubeInTriangle(corners[0], corners[1], corners[2]) ? kIntersects : kApart;
}

namespace
{
// Maps the corners onto the unit cube of TriBoxOverlap, (c - centre) / extent on every axis, and
// tests them. The extent may be negative (the cube is symmetric).
bool BoxMeetsTriangle(const float cornerA[3], const float cornerB[3], const float* const corners[3])
{
    float negatedCentre[3];
    float extent[3];
    for (int axis = 0; axis < 3; ++axis)
    {
        extent[axis] = cornerA[axis] - cornerB[axis];
        // A box without extent (or of no finite extent) has no cube to map onto.
        if (extent[axis] == 0.0f || !std::isfinite(extent[axis]))
            return false;
        negatedCentre[axis] = -(cornerA[axis] + cornerB[axis]) / 2.0f;
    }
    float mapped[3][3];
    for (int i = 0; i < 3; ++i)
    {
        Vec3Add(corners[i], negatedCentre, mapped[i]);
        for (int axis = 0; axis < 3; ++axis)
            mapped[i][axis] /= extent[axis];
    }
    return TriBoxOverlap(mapped[0], mapped[1], mapped[2]) == kIntersects;
}
} // namespace

bool TriangleIntersectsBox(const float minimum[3], const float maximum[3], const float triangle[9])
{
    const float* const corners[3] = {triangle, triangle + 3, triangle + 6};
    return BoxMeetsTriangle(maximum, minimum, corners);
}

bool TriangleIntersectsBoxCorners(const float cornerA[3], const float cornerB[3], const float v1[3],
                                  const float v2[3], const float v3[3])
{
    const float* const corners[3] = {v1, v2, v3};
    return BoxMeetsTriangle(cornerA, cornerB, corners);
}

void Vec3Multiply(const float a[3], const float b[3], float out[3])
{
    for (int axis = 0; axis < 3; ++axis)
        out[axis] = a[axis] * b[axis];
}

void Vec3Add(const float a[3], const float b[3], float out[3])
{
    for (int axis = 0; axis < 3; ++axis)
        out[axis] = a[axis] + b[axis];
}

void Vec3Copy(const float a[3], float out[3])
{
    for (int axis = 0; axis < 3; ++axis)
        out[axis] = a[axis];
}
