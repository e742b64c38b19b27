// The runtime's generator written out (msvcrt: state = state x 214013 + 2531011, value
// (state >> 16) & 0x7fff), so that a test knows every value the code under test draws.
// CScopedLcgRandom installs it with a seed as the renderer's random source for its lifetime; a
// CLcgSequence with the same seed gives the same values to the test itself.
//   const CScopedLcgRandom random(7);
//   CLcgSequence expected(7);
//   EXPECT_EQ(expected.Next(), DrawRandom());
#pragma once

#include "Engine/Utils/RandomSource.h"

#include <cstdint>

class CLcgSequence
{
public:
    explicit CLcgSequence(uint32_t seed) : m_uState(seed) {}

    int Next()
    {
        m_uState = m_uState * 214013u + 2531011u;
        return static_cast<int>((m_uState >> 16) & 0x7fffu);
    }
    // Next as a float from 0 to 1, as the float helpers form it.
    float NextUnit() { return static_cast<float>(Next()) / 32767.0f; }

private:
    uint32_t m_uState;
};

class CScopedLcgRandom
{
public:
    explicit CScopedLcgRandom(uint32_t seed)
    {
        Reseed(seed);
        m_Previous = SetRandomGenerator(&Draw);
    }
    ~CScopedLcgRandom() { SetRandomGenerator(m_Previous); }
    CScopedLcgRandom(const CScopedLcgRandom&) = delete;
    CScopedLcgRandom& operator=(const CScopedLcgRandom&) = delete;

    static void Reseed(uint32_t seed) { Sequence() = CLcgSequence(seed); }

private:
    static CLcgSequence& Sequence()
    {
        static CLcgSequence sequence(0);
        return sequence;
    }
    static int Draw() { return Sequence().Next(); }

    RandomGenerator m_Previous = nullptr;
};
