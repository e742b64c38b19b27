// The renderer's one random sequence: every draw of the pond (cameras, sounds, fish, water) and of
// the float helpers goes through DrawRandom, which is the C runtime's rand (0 to 32767) unless a
// test installs a generator of its own to know the draws in advance.
//   const int value = DrawRandom();
#pragma once

using RandomGenerator = int (*)();

// The next value of the installed generator, 0 to 32767.
int DrawRandom();
// Installs the generator (null for the runtime's rand) and returns the one before.
RandomGenerator SetRandomGenerator(RandomGenerator generator);
