// Ken Perlin's improved gradient noise in three dimensions: smooth, between about -1 and 1, 0 at
// every integer lattice point, repeating every 256 units. The noise modifiers and the fish
// animation sample it. Main thread only (the permutation table is filled on first use).
#pragma once

#include <cstdint>

float ImprovedNoise3(float x, float y, float z);

// The building blocks.
// Fills the 512 entries: the reference permutation of 0 to 255, twice.
void NoiseFillTable(int32_t* table);
float NoiseFade(float t);
float NoiseLerp(float t, float a, float b);
float NoiseGrad(int32_t hash, float x, float y, float z);
