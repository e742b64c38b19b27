// Single-precision maths shared by the whole renderer: each helper computes in double precision
// and rounds to float, so every caller gets the same results. The random helpers draw from the
// renderer's one random sequence (Utils/RandomSource.h: the C runtime's rand, 0 to 32767).
#pragma once

float SqrtF(float x);
float LogF(float x);
float CosF(float x);
float SinF(float x);
float ACosF(float x);
float ASinF(float x);
float PowF(float x, float y);
// x with its sign bit cleared (a NaN stays NaN).
float FabsF(float x);

// Uniform from min to max, both ends included; the bounds are not reordered.
float RandomRange(float min, float max);
// Normally distributed, mean 0 and deviation 1; consumes two rand values.
float GaussianRandom();
