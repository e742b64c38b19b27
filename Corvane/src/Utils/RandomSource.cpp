/*
 * Every draw goes through one swappable generator, rand by default. Installing null restores rand,
 * and each install returns the generator it replaced.
 */
#include "Engine/Utils/RandomSource.h"

#include <cstdlib>

namespace
{
int RuntimeRandom()
{
    return rand();
}

RandomGenerator g_Generator = &RuntimeRandom;
}  // namespace

int DrawRandom()
{
    return g_Generator();
}

RandomGenerator SetRandomGenerator(RandomGenerator generator)
{
    const RandomGenerator previous = g_Generator;
    g_Generator = generator ? generator : &RuntimeRandom;
    return previous;
}
