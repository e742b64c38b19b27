/*
 * Float wrappers that compute in double and round the result, a bitwise absolute value, and random
 * helpers that scale DrawRandom's draws by kRandMax into a range or into a standard normal value.
 */
#include "Engine/Utils/FloatMath.h"

#include "Engine/Utils/RandomSource.h"

#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>

namespace
{
// The largest value of the runtime's rand.
constexpr float kRandMax = 32767.0f;
constexpr float kTwoPi = 6.2831855f;
}  // namespace

float SqrtF(float x)
{
    return static_cast<float>(std::sqrt(static_cast<double>(x)));
}

float LogF(float x)
{
    return static_cast<float>(std::log(static_cast<double>(x)));
}

float CosF(float x)
{
    return static_cast<float>(std::cos(static_cast<double>(x)));
}

float SinF(float x)
{
    return static_cast<float>(std::sin(static_cast<double>(x)));
}

float ACosF(float x)
{
    return static_cast<float>(std::acos(static_cast<double>(x)));
}

float ASinF(float x)
{
    return static_cast<float>(std::asin(static_cast<double>(x)));
}

float PowF(float x, float y)
{
    return static_cast<float>(std::pow(static_cast<double>(x), static_cast<double>(y)));
}

float FabsF(float x)
{
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof(bits));
    // Clearing only the sign bit turns -0 into +0 and leaves NaN a NaN.
    bits &= 0x7FFFFFFFu;
    float result;
    std::memcpy(&result, &bits, sizeof(result));
    return result;
}

float RandomRange(float min, float max)
{
    const float unit = static_cast<float>(DrawRandom()) / kRandMax;
    // A draw of 0 gives min and 32767 gives max; with min -3 and max 7, a draw of 32767 gives 7.
    return unit * (max - min) + min;
}

float GaussianRandom()
{
    // u stays within [0.0001, 0.9999], so its logarithm is finite.
    const float u = static_cast<float>(DrawRandom()) / kRandMax * 0.9998f + 0.0001f;
    const float logU = LogF(u);
    // The second draw sets the angle, and taking it after u's draw fixes the order in which draws
    // are consumed.
    const float v = static_cast<float>(DrawRandom()) / kRandMax;
    const float c = CosF(v * kTwoPi);
    return c * SqrtF(-2.0f * logU);
}
