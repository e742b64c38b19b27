#include "Engine/Scene/SqrtTable.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr uint32_t kMantissaMask = 0x007FFFFF;
constexpr uint32_t kExponentMask = 0x7F800000;
constexpr uint32_t kOneBits = 0x3F800000;
constexpr uint32_t kHalfTable = kSqrtTableSize / 2;

uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

float BitsFloat(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

uint32_t MantissaOfRoot(double x)
{
    return FloatBits(float(std::sqrt(x))) & kMantissaMask;
}
} // namespace

SqrtTable BuildSqrtTable()
{
    SqrtTable table;
    for (uint32_t i = 0; i < kHalfTable; ++i)
    {
        const double mantissa = 1.0 + double(i) / double(kHalfTable);
        // The index's top bit is the lowest bit of the biased exponent, set for an even power of
        // two, whose root needs no factor of sqrt 2.
        table[i] = MantissaOfRoot(2.0 * mantissa);
        table[kHalfTable + i] = MantissaOfRoot(mantissa);
    }
    return table;
}

const SqrtTable& GetSqrtTable()
{
    static const SqrtTable table = BuildSqrtTable();
    return table;
}

float TableSqrt(float x)
{
    const uint32_t bits = FloatBits(x);
    if (bits == 0)
        return 0.0f;
    const uint32_t exponent = (((bits - kOneBits) >> 1) + kOneBits) & kExponentMask;
    return BitsFloat(exponent | GetSqrtTable()[(bits >> 8) & 0xFFFF]);
}
