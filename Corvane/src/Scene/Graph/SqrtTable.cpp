/*
 * Approximates square roots of non-negative floats. The root's exponent is half the argument's,
 * found with integer arithmetic. Its mantissa is read from a table built once on first use, whose
 * halves hold the mantissas of sqrt(2f) and sqrt(f) for f in [1, 2).
 */
#include "Engine/Scene/Graph/SqrtTable.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr uint32_t kHalfTable = kSqrtTableSize / 2;
constexpr uint32_t kMantissaMask = 0x007FFFFF;
constexpr uint32_t kExponentMask = 0x7F800000;
constexpr uint32_t kOneBits = 0x3F800000;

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
}  // namespace

void BuildSqrtTable(uint32_t* table)
{
    for (uint32_t i = 0; i < kHalfTable; ++i)
    {
        const float fraction = 1.0f + static_cast<float>(i) / kHalfTable;
        // Both roots lie in [1, 2), so only their mantissa bits need to be kept.
        table[i] = FloatBits(std::sqrt(2.0f * fraction)) & kMantissaMask;
        table[kHalfTable + i] = FloatBits(std::sqrt(fraction)) & kMantissaMask;
    }
}

const uint32_t* GetSqrtTable()
{
    static const std::vector<uint32_t> table = [] {
        std::vector<uint32_t> entries(kSqrtTableSize);
        BuildSqrtTable(entries.data());
        return entries;
    }();
    return table.data();
}

float TableSqrt(float x)
{
    const uint32_t bits = FloatBits(x);
    if (bits == 0)
        return 0.0f;
    const uint32_t exponent = (((bits - kOneBits) >> 1) + kOneBits) & kExponentMask;
    // The index is the exponent's low bit plus the top 15 mantissa bits. For 4.0, the odd biased
    // exponent 129 selects the sqrt(f) half at fraction 0, and the halved exponent 128 gives 2.0.
    return BitsFloat(exponent | GetSqrtTable()[(bits >> 8) & 0xFFFF]);
}
