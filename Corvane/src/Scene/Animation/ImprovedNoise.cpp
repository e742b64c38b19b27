/*
 * Computes three-dimensional gradient noise on a lattice that repeats every 256 units. A doubled
 * permutation table, built on first use, hashes each corner of the unit cell holding the point.
 * Each corner's hash picks a gradient, which is dotted with the point's offset from that corner.
 * The eight results are blended with a quintic fade curve. Non-finite input gives 0, as does every
 * lattice point, where all offsets and weights vanish.
 */
#include "Engine/Scene/Animation/ImprovedNoise.h"

#include <array>
#include <cmath>

namespace
{
constexpr std::array<uint8_t, 256> kPermutation = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

// The table is doubled so that lookups never wrap. X and the permutation values are at most 255,
// so an index such as p[X] + Y + 1 stays at or below 511.
constexpr uint32_t kTableSize = 512;

const int32_t* GetTable()
{
    // The function-local static is initialised once, on the first call.
    static const std::array<int32_t, kTableSize> table = [] {
        std::array<int32_t, kTableSize> entries{};
        NoiseFillTable(entries.data());
        return entries;
    }();
    return table.data();
}

// The floor through the 2^23 rounding trick: adding and removing 2^23 rounds a float of smaller
// magnitude to an integer, which is stepped down when it rounded up.
float Floor(float x)
{
    constexpr float kTwoPow23 = 8388608.0f;
    // Floats of magnitude 2^23 or more are already integers and are returned unchanged. NaN also
    // fails both comparisons and is returned unchanged.
    if (!(x < kTwoPow23 && x > -kTwoPow23))
        return x;
    // Example: -0.5 rounds to 0, which is above -0.5 and so steps down to -1. 2.5 rounds to 2 and
    // is kept.
    const float rounded = x >= 0 ? (x + kTwoPow23) - kTwoPow23 : (x - kTwoPow23) + kTwoPow23;
    return rounded > x ? rounded - 1.0f : rounded;
}
// The lattice repeats every 256 units. Floats of 2^31 and beyond are multiples of 256.
int32_t LatticeCell(float floored)
{
    constexpr float kTwoPow31 = 2147483648.0f;
    if (!(floored < kTwoPow31 && floored > -kTwoPow31))
        return 0;
    // The mask wraps negatives in two's complement: -1 becomes 255 and 256 becomes 0.
    return static_cast<int32_t>(static_cast<int64_t>(floored) & 255);
}
}  // namespace

void NoiseFillTable(int32_t* table)
{
    for (uint32_t i = 0; i < 256; ++i)
    {
        table[i] = kPermutation[i];
        table[i + 256] = kPermutation[i];
    }
}

float NoiseFade(float t)
{
    // The curve 6t^5 - 15t^4 + 10t^3 gives 0 at 0, 0.5 at 0.5 and 1 at 1, with zero slope and
    // curvature at both ends.
    return t * t * t * (t * (t * 6 - 15) + 10);
}

float NoiseLerp(float t, float a, float b)
{
    return a + t * (b - a);
}

float NoiseGrad(int32_t hash, float x, float y, float z)
{
    // The low four bits pick u and v from x, y and z, and bits 0 and 1 flip their signs. For
    // example, h 3 gives -x - y and h 12 gives y + x.
    const int32_t h = hash & 15;
    const float u = h < 8 ? x : y;
    const float v = h < 4 ? y : (h == 12 || h == 14 ? x : z);
    return ((h & 1) ? -u : u) + ((h & 2) ? -v : v);
}

float ImprovedNoise3(float x, float y, float z)
{
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        return 0.0f;
    const int32_t* p = GetTable();
    const float floorX = Floor(x);
    const float floorY = Floor(y);
    const float floorZ = Floor(z);
    const int32_t X = LatticeCell(floorX);
    const int32_t Y = LatticeCell(floorY);
    const int32_t Z = LatticeCell(floorZ);
    // From here x, y and z are offsets within the cell, each in [0, 1).
    x -= floorX;
    y -= floorY;
    z -= floorZ;
    const float u = NoiseFade(x);
    const float v = NoiseFade(y);
    const float w = NoiseFade(z);
    // Corner (X+i, Y+j, Z+k) hashes to p[p[p[X+i] + Y+j] + Z+k]. The +1 lookups below select the
    // corners at z + 1.
    const int32_t A = p[X] + Y;
    const int32_t AA = p[A] + Z;
    const int32_t AB = p[A + 1] + Z;
    const int32_t B = p[X + 1] + Y;
    const int32_t BA = p[B] + Z;
    const int32_t BB = p[B + 1] + Z;
    // Blends along x first, then y, then z, each with its faded weight.
    return NoiseLerp(w,
                     NoiseLerp(v, NoiseLerp(u, NoiseGrad(p[AA], x, y, z), NoiseGrad(p[BA], x - 1, y, z)),
                               NoiseLerp(u, NoiseGrad(p[AB], x, y - 1, z), NoiseGrad(p[BB], x - 1, y - 1, z))),
                     NoiseLerp(v, NoiseLerp(u, NoiseGrad(p[AA + 1], x, y, z - 1), NoiseGrad(p[BA + 1], x - 1, y, z - 1)),
                               NoiseLerp(u, NoiseGrad(p[AB + 1], x, y - 1, z - 1),
                                         NoiseGrad(p[BB + 1], x - 1, y - 1, z - 1))));
}
