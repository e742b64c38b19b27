/*
 * Tests that the float wrappers equal the double results rounded and keep IEEE signs and special
 * values, and that the random helpers read the runtime's rand stream: each random case seeds srand
 * and replays draws so that a chosen value is the next one consumed.
 */
#include "Engine/Utils/FloatMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace
{
// Seeds the runtime generator and returns how many draws it takes to reach the value.
int DrawsUntil(unsigned seed, int value)
{
    srand(seed);
    for (int draws = 1;; ++draws)
        if (rand() == value)
            return draws;
}

// Leaves the next rand call returning draw count + 1 of this seed.
void SkipDraws(unsigned seed, int count)
{
    srand(seed);
    for (int i = 0; i < count; ++i)
        rand();
}
}  // namespace

TEST(FloatMath, SignsAndSpecialValues)
{
    EXPECT_TRUE(std::isnan(SqrtF(-4.0f)));
    EXPECT_EQ(0.0f, SqrtF(-0.0f));
    // The square root of -0 stays -0, while FabsF clears the sign.
    EXPECT_TRUE(std::signbit(SqrtF(-0.0f)));
    EXPECT_FALSE(std::signbit(FabsF(-0.0f)));
    EXPECT_EQ(2.5f, FabsF(-2.5f));
    EXPECT_TRUE(std::isnan(FabsF(-NAN)));
    EXPECT_FLOAT_EQ(1000.0f, PowF(10.0f, 3.0f));
    EXPECT_FLOAT_EQ(0.1f, PowF(10.0f, -1.0f));
    EXPECT_TRUE(std::isinf(LogF(0.0f)));
}

TEST(FloatMath, ResultsAreTheDoubleResultsRounded)
{
    const float x = 0.3f;
    EXPECT_EQ(static_cast<float>(std::cos(static_cast<double>(x))), CosF(x));
    EXPECT_EQ(static_cast<float>(std::sin(static_cast<double>(x))), SinF(x));
    EXPECT_EQ(static_cast<float>(std::acos(static_cast<double>(x))), ACosF(x));
    EXPECT_EQ(static_cast<float>(std::asin(static_cast<double>(x))), ASinF(x));
    EXPECT_EQ(static_cast<float>(std::log(static_cast<double>(x))), LogF(x));
}

TEST(RandomRange, BoundsAreKeptAsGiven)
{
    srand(7);
    for (int i = 0; i < 1000; ++i)
    {
        EXPECT_EQ(2.5f, RandomRange(2.5f, 2.5f));
        // Reversed bounds still land between the two values.
        const float reversed = RandomRange(1.0f, 0.0f);
        EXPECT_GE(reversed, 0.0f);
        EXPECT_LE(reversed, 1.0f);
    }
}

TEST(RandomRange, EndsAreReached)
{
    const struct
    {
        int randValue;
        float expected;
    } cases[] = {{32767, 7.0f}, {0, -3.0f}};
    for (const auto& c : cases)
    {
        // Skipping one fewer draw than it takes to reach the value makes that value the draw
        // RandomRange consumes.
        SkipDraws(1, DrawsUntil(1, c.randValue) - 1);
        EXPECT_EQ(c.expected, RandomRange(-3.0f, 7.0f)) << c.randValue;
    }
}

TEST(GaussianRandom, StaysFiniteAtTheExtremeDraws)
{
    // rand 0 gives the smallest u and so the largest magnitude, sqrt(-2 ln 0.0001) = 4.2919.
    const int zeroAt = DrawsUntil(3, 0);
    // Skipping through the zero draw leaves the following draw, the one GaussianRandom uses for
    // its angle, to be read here.
    SkipDraws(3, zeroAt);
    const float cosine = CosF(static_cast<float>(rand()) / 32767.0f * 6.2831855f);
    // Rewinding to just before the zero makes GaussianRandom take 0 for u.
    SkipDraws(3, zeroAt - 1);
    const float extreme = GaussianRandom();
    EXPECT_TRUE(std::isfinite(extreme));
    EXPECT_NEAR(4.2919f * cosine, extreme, 1e-3f);

    srand(11);
    double sum = 0, sumSquares = 0;
    const int count = 20000;
    for (int i = 0; i < count; ++i)
    {
        const float value = GaussianRandom();
        ASSERT_TRUE(std::isfinite(value));
        // 4.30 sits just above the largest possible magnitude, 4.2919.
        ASSERT_LE(std::fabs(value), 4.30f);
        sum += value;
        sumSquares += value * value;
    }
    // A standard normal has mean 0 and variance 1; 20000 samples should land within 0.05 of each.
    EXPECT_NEAR(0.0, sum / count, 0.05);
    EXPECT_NEAR(1.0, sumSquares / count, 0.05);
}

TEST(GaussianRandom, UsesTwoDrawsInOrder)
{
    srand(5);
    const float first = static_cast<float>(rand());
    const float second = static_cast<float>(rand());
    const int third = rand();
    const float u = first / 32767.0f * 0.9998f + 0.0001f;
    const float expected = CosF(second / 32767.0f * 6.2831855f) * SqrtF(-2.0f * LogF(u));

    srand(5);
    EXPECT_EQ(expected, GaussianRandom());
    // The third draw still being unread shows that exactly two were consumed.
    EXPECT_EQ(third, rand());
}
