// The one random source: the runtime's rand until a generator is installed, the float helpers draw
// through it, and the test generator is the runtime's own sequence written out.
#include "Engine/Utils/RandomSource.h"

#include "Engine/Utils/FloatMath.h"
#include "LcgRandom.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(RandomSource, TheRuntimeGeneratorUntilAnotherIsInstalled)
{
    srand(17);
    const int first = rand();
    const int second = rand();
    srand(17);
    EXPECT_EQ(first, DrawRandom());
    {
        const CScopedLcgRandom shim(5);
        CLcgSequence expected(5);
        EXPECT_EQ(expected.Next(), DrawRandom());
        EXPECT_EQ(expected.NextUnit(), RandomRange(0.0f, 1.0f)) << "the float helpers draw through it";
    }
    EXPECT_EQ(second, DrawRandom()) << "the runtime's sequence went on untouched";
}

TEST(RandomSource, TheShimIsTheRuntimesSequence)
{
    // The C runtime's generator is this sequence: the shim lets a test know it without the runtime.
    for (const uint32_t seed : {1u, 42u, 123456u})
    {
        srand(seed);
        CLcgSequence sequence(seed);
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(rand(), sequence.Next()) << seed << " " << i;
    }
}
