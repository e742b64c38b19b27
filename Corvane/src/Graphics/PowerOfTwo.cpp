/*
 * Rounds sizes through single-precision base-2 logarithms: floor of the exponent, the exponent
 * rounded half up, or a check that it has no fraction. Zero gives 0 and is not a power.
 */
#include "Engine/Graphics/PowerOfTwo.h"

#include "Engine/Utils/FloatMath.h"

#include <cmath>

namespace
{
float Log2(uint32_t x)
{
    return LogF(float(x)) / LogF(2.0f);
}
} // namespace

int32_t FloorPowerOfTwo(uint32_t x)
{
    return int32_t(PowF(2.0f, std::floor(Log2(x))));
}

int32_t NearestPowerOfTwo(uint32_t x)
{
    const float c = Log2(x);
    const float f = std::floor(c);
    return int32_t(PowF(2.0f, c - f >= 0.5f ? f + 1.0f : f));
}

bool IsPowerOfTwo(uint32_t x)
{
    const float c = Log2(x);
    return double(c) - double(std::floor(c)) < 0.000001;
}
