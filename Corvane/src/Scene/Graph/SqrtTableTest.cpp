#include "Engine/Scene/Graph/SqrtTable.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
TEST(SqrtTable, ExactForEvenPowersOfTwoAndCloseElsewhere)
{
    const float exact[][2] = {{4.0f, 2.0f}, {0.25f, 0.5f}, {0.0f, 0.0f}, {1.0f, 1.0f}, {65536.0f, 256.0f}};
    for (const auto& [x, root] : exact)
        EXPECT_EQ(root, TableSqrt(x)) << x;
    // The table keeps 15 bits of the argument's mantissa: the root is off by at most about 2^-16
    // of itself.
    for (const float x : {2.0f, 3.0f, 0.1f, 1e-6f, 12345.678f, 1e30f})
        EXPECT_NEAR(std::sqrt(x), TableSqrt(x), std::sqrt(x) * 2e-5f) << x;
}
} // namespace
