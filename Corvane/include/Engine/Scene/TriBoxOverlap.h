// The exact triangle-cube intersection test (Voorhies, Graphics Gems III) on the cube of edge 1
// centred at the origin: callers map their cells onto that cube first. The mesh code sorts a mesh's
// triangles into cells with it.
#pragma once

// The corners v1, v2 and v3 (three floats each) in unit-cube space: 0 when the triangle meets the
// cube, 1 when it does not. A corner exactly on a face counts as inside.
int TriangleCubeTest(const float* v1, const float* v2, const float* v3);
