/*
 * Checks CpuMegahertzFromCounts on fixed counts, including dropped fractions and each input that
 * gives 0. It then bounds the figure the real measurement gives on this machine.
 */
#include "Engine/Utils/CpuFrequency.h"

#include <gtest/gtest.h>

TEST(CpuFrequency, ClockFromGivenCounts)
{
    const struct
    {
        const char* name;
        int64_t cycles;
        int64_t ticks;
        int64_t ticksPerSecond;
        int32_t megahertz;
    } cases[] = {
        {"3 GHz over 50 ms of a 10 MHz counter", 150000000, 500000, 10000000, 3000},
        {"2394 MHz over 50 ms of a 1 MHz counter", 119700000, 50000, 1000000, 2394},
        {"a wait that lasted 60 ms counts 60 ms, not the 50 asked", 180000000, 60000, 1000000, 3000},
        {"a 3.579545 MHz counter, rounded down", 120000000, 178977, 3579545, 2400},
        {"a part of a megahertz is dropped", 2999999, 1000, 1000, 2},
        {"no ticks passed", 150000000, 0, 10000000, 0},
        {"no counter", 150000000, 500000, 0, 0},
        {"the calibration took longer than the wait", -5000, 500000, 10000000, 0},
        {"beyond an int32_t", INT64_C(4000000000000000000), 1, 1000000, 0},
    };
    // The first case: 150,000,000 cycles × 10,000,000 ticks per second ÷ 500,000 ticks ÷ 1,000,000
    // = 3000 MHz.
    for (const auto& c : cases)
        EXPECT_EQ(c.megahertz, CpuMegahertzFromCounts(c.cycles, c.ticks, c.ticksPerSecond)) << c.name;
}

// The clock of this machine: only a sanity bound (the figures above hold the computation).
TEST(CpuFrequency, MeasuresAPlausibleClock)
{
    // Takes at least the 50 ms busy wait of the measurement.
    const int32_t megahertz = GetCpuFrequency();
    EXPECT_GT(megahertz, 100);
    EXPECT_LT(megahertz, 20000);
}
