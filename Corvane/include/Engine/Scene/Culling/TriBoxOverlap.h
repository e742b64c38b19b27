// Exact test of whether a triangle touches an axis-aligned box (Voorhies' triangle-cube test).
// TriBoxOverlap works on the cube of edge 1 centred at the origin, so code that sorts triangles into
// cubic cells maps each cell onto that cube first; the two box wrappers do the mapping themselves.
// Points are three floats x, y, z.
#pragma once

// 0 when the triangle v1, v2, v3 touches the cube [-0.5, 0.5] on every axis (its surface counts),
// 1 when it does not.
int TriBoxOverlap(const float* v1, const float* v2, const float* v3);
// The same test under its other name.
inline int TriangleCubeTest(const float* v1, const float* v2, const float* v3)
{
    return TriBoxOverlap(v1, v2, v3);
}

// True when the triangle (nine floats, corner after corner) touches the box from minimum to maximum.
// A box without extent on some axis holds no volume and touches nothing: false.
bool TriangleIntersectsBox(const float minimum[3], const float maximum[3], const float triangle[9]);
// The same for a box given by two opposite corners, either of which may be the larger on any axis.
bool TriangleIntersectsBoxCorners(const float cornerA[3], const float cornerB[3], const float v1[3],
                                  const float v2[3], const float v3[3]);

// Component-wise product, sum and copy; out may be one of the inputs.
void Vec3Multiply(const float a[3], const float b[3], float out[3]);
void Vec3Add(const float a[3], const float b[3], float out[3]);
void Vec3Copy(const float a[3], float out[3]);
