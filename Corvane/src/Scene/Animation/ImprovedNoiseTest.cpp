/*
 * Checks the noise against reference values, its zeros at lattice points, its 256-unit period, its
 * results for non-finite and huge input, and its building blocks. Also checks that a modifier with
 * no name of its own reports "Undefined".
 */
#include "Engine/Scene/Animation/ImprovedNoise.h"
#include "Engine/Scene/Animation/ObjectModifier.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
TEST(ImprovedNoise, ZeroOnTheLattice)
{
    for (const float x : {0.0f, 1.0f, -3.0f, 255.0f, 1000.0f})
        for (const float y : {0.0f, 2.0f, -7.0f})
            EXPECT_EQ(0.0f, ImprovedNoise3(x, y, 3.0f)) << x << " " << y;
}

TEST(ImprovedNoise, ReproducesTheReferenceValues)
{
    // From the reference implementation, which computes in double.
    const struct
    {
        float x, y, z;
        double expected;
    } cases[] = {
        {0.5f, 0.25f, 0.75f, -0.4098787307739258},
        {3.14f, 42.0f, 7.0f, 0.13691995878400012},
        {-0.5f, 0.0f, 0.0f, -0.5},
        {-7.25f, 3.5f, -1.125f, -0.5049997419118881},
        {10.1f, 20.2f, 30.3f, -0.4249812496},
        {0.1f, 0.2f, 0.3f, 0.35122924878110723},
        {127.9f, -300.6f, 0.01f, -0.10053706020940753},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.expected, ImprovedNoise3(c.x, c.y, c.z), 2e-5) << c.x << " " << c.y << " " << c.z;
}

TEST(ImprovedNoise, RepeatsEvery256Units)
{
    // 256.5 floors to 256, whose cell wraps to 0, and the fraction 0.5 is unchanged.
    EXPECT_EQ(ImprovedNoise3(0.5f, 0.25f, 0.75f), ImprovedNoise3(256.5f, 0.25f, 0.75f));
    // 512.25 wraps to cell 0. -255.25 floors to -256, which also masks to 0, and keeps the same
    // fraction 0.75.
    EXPECT_EQ(ImprovedNoise3(0.5f, 0.25f, 0.75f), ImprovedNoise3(0.5f, 512.25f, -255.25f));
}

TEST(ImprovedNoise, OutOfRangeInputGivesZero)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(0.0f, ImprovedNoise3(nan, 0.5f, 0.5f));
    EXPECT_EQ(0.0f, ImprovedNoise3(0.5f, std::numeric_limits<float>::infinity(), 0.5f));
    // 3e9 is beyond 2^31, so its cell is 0; it is integral, so its fraction is 0, just like x = 0.
    EXPECT_EQ(ImprovedNoise3(0.0f, 0.5f, 0.5f), ImprovedNoise3(3e9f, 0.5f, 0.5f)) << "a multiple of 256";
}

TEST(ImprovedNoise, BuildingBlocks)
{
    int32_t table[512];
    NoiseFillTable(table);
    EXPECT_EQ(151, table[0]);
    EXPECT_EQ(151, table[256]);
    // The last entry repeats index 255 of the first half.
    EXPECT_EQ(180, table[511]);
    EXPECT_EQ(0.0f, NoiseFade(0));
    EXPECT_EQ(1.0f, NoiseFade(1));
    // Example: 0.125 * (0.5 * (3 - 15) + 10) = 0.5.
    EXPECT_EQ(0.5f, NoiseFade(0.5f));
    EXPECT_EQ(3.0f, NoiseLerp(0.5f, 2, 4));
    EXPECT_EQ(3.0f, NoiseGrad(0, 1, 2, 3)) << "x + y";
    EXPECT_EQ(-3.0f, NoiseGrad(3, 1, 2, 3)) << "-x - y";
    EXPECT_EQ(3.0f, NoiseGrad(12, 2, 1, 3)) << "y + x";
}

class CUnnamedModifier : public ObjectModifier
{
public:
    void Apply(Object*) override {}
};

TEST(ObjectModifier, KindWithoutANameReportsUndefined)
{
    EXPECT_EQ("Undefined", CUnnamedModifier().GetName());
}
}  // namespace
