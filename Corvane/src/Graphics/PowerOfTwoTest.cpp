#include "Engine/Graphics/PowerOfTwo.h"

#include <gtest/gtest.h>

namespace
{
struct Rounding
{
    uint32_t x;
    int32_t floor;
    int32_t nearest;
    bool isPower;
};

TEST(PowerOfTwo, RoundsSizes)
{
    const Rounding cases[] = {
        {0, 0, 0, false},          {1, 1, 1, true},           {2, 2, 2, true},
        {3, 2, 4, false},          {600, 512, 512, false},    {300, 256, 256, false},
        {1024, 1024, 1024, true},  {1400, 1024, 1024, false}, {1536, 1024, 2048, false},
        {4095, 2048, 4096, false}, {4096, 4096, 4096, true},
    };
    for (const Rounding& t : cases)
    {
        SCOPED_TRACE(testing::Message() << "x = " << t.x);
        EXPECT_EQ(t.floor, FloorPowerOfTwo(t.x));
        EXPECT_EQ(t.nearest, NearestPowerOfTwo(t.x));
        EXPECT_EQ(t.isPower, IsPowerOfTwo(t.x));
    }
}

// The logarithms are single precision: every size a texture can have must still round exactly.
TEST(PowerOfTwo, MatchesIntegerArithmeticUpTo4096)
{
    for (uint32_t x = 1; x <= 4096; ++x)
    {
        uint32_t floor = 1;
        while (floor * 2 <= x)
            floor *= 2;
        // Half up on the exponent: above floor x sqrt(2) the next power is nearer.
        const uint32_t nearest = double(x) * double(x) >= 2.0 * double(floor) * double(floor) ? floor * 2 : floor;
        ASSERT_EQ(int32_t(floor), FloorPowerOfTwo(x)) << x;
        ASSERT_EQ(int32_t(nearest), NearestPowerOfTwo(x)) << x;
        ASSERT_EQ(floor == x, IsPowerOfTwo(x)) << x;
    }
}
} // namespace
