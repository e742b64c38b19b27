// The caustic: each vertex of the water grid moves to where its refracted light ray meets the
// bottom. c0-c3 world, c4-c7 view x projection, c8 (bottom height, refraction, 0, 0),
// c9 light direction, c10-c13 normal transform, c14 (0.5, 0, 0, 0), c15 normal scale (s, s, 1, 1).
vs_1_1
dcl_position v0
dcl_normal v1
dcl_texcoord0 v2
dcl_texcoord1 v3

// The world position p.
m4x4 r0, v0, c0
// The light direction e.
mov r1, c9
// The normal n, its slope scaled, transformed and normalised.
mul r2, v1, c15
m3x3 r3.xyz, r2, c10
dp3 r3.w, r3, r3
rsq r3.w, r3.w
mul r3.xyz, r3, r3.w
// The refracted ray r = normalise(refraction x dot(e, n) x n - e).
dp3 r4.x, r1, r3
mul r4.x, r4.x, c8.y
mad r5.xyz, r3, r4.x, -r1
dp3 r5.w, r5, r5
rsq r5.w, r5.w
mul r5.xyz, r5, r5.w
// Along the ray to the bottom: q = r x (bottom - p.z) / r.z.
add r6.x, c8.x, -r0.z
rcp r6.y, r5.z
mul r6.x, r6.x, r6.y
mul r7.xyz, r5, r6.x
mov r7.w, c8.z
add r8, r0, r7
m4x4 oPos, r8, c4
mad oD0.xyz, r7, c14.x, c14.x
mov oT0.xy, v2
