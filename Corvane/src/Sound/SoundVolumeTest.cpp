/*
 * Checks both mappings against a table. 1 percent lands on the silence value −10000 and so comes
 * back as 0, the same as 0 percent.
 */
#include "Engine/Sound/SoundVolume.h"

#include <gtest/gtest.h>

TEST(SoundVolume, PercentAndDirectSoundVolumeMapBothWays)
{
    const struct
    {
        uint32_t percent;
        int32_t millibels;
        uint32_t back;
    } cases[] = {
        {100, 0, 100}, {75, -625, 75}, {50, -1505, 50}, {40, -1990, 40}, {25, -3010, 25},
        {20, -3495, 20}, {10, -5000, 10}, {1, -10000, 0}, {0, -10000, 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.millibels, VolumeToMillibels(c.percent)) << c.percent;
        EXPECT_EQ(c.back, MillibelsToVolume(c.millibels)) << c.percent;
    }
}
