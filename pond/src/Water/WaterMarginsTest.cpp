// The water grid's margins over the water's size and the caustic.
#include "Water/WaterMargins.h"

#include "Engine/Tuning/TuningControl.h"

#include <gtest/gtest.h>

#include <limits>

TEST(WaterMargins, NarrowWithLowWaterTunedOnlyWithTheCaustic)
{
    TuningControl tuning;
    // The Left line carries two numbers, 70 and 10; the case with the caustic expects 70, so only
    // the first one counts.
    ASSERT_TRUE(tuning.LoadLines({"Water.Extents.Left 70.000000 10.000000", "Water.Extents.Top 55.000000",
                                  "Water.Extents.Right 21.000000", "Water.Extents.Bottom 3.000000"},
                                 0, "WaterMargins"));
    // Low water is checked before the caustic, so both low cases give (2, 2, 2, 2) whatever the
    // caustic flag says.
    struct
    {
        bool low;
        bool caustic;
        SWaterMargins expected;
    } const cases[] = {
        {true, true, {2, 2, 2, 2}},
        {true, false, {2, 2, 2, 2}},
        {false, false, {2, 3, 2, 3}},
        {false, true, {70, 55, 21, 3}},
    };
    for (const auto& c : cases)
    {
        const SWaterMargins m = ChooseWaterMargins(c.low, c.caustic, tuning);
        EXPECT_EQ(c.expected.left, m.left) << c.low << c.caustic;
        EXPECT_EQ(c.expected.top, m.top) << c.low << c.caustic;
        EXPECT_EQ(c.expected.right, m.right) << c.low << c.caustic;
        EXPECT_EQ(c.expected.bottom, m.bottom) << c.low << c.caustic;
    }
}

// Traced: 80.7 and 0.9 lose their fractions to become 80 and 0, -5 rises to 0, 70000, 3e9 and
// infinity fall to 65535, and NaN gives 0.
TEST(WaterMargins, GridCountsAreCutTowardZeroWithinSixteenBits)
{
    const struct
    {
        float value;
        uint16_t expected;
    } cases[] = {
        {80.7f, 80},
        {0.9f, 0},
        {-5.0f, 0},
        {70000.0f, 65535},
        {3e9f, 65535},
        {std::numeric_limits<float>::infinity(), 65535},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, GridCount("Water.Height", c.value)) << c.value;
}
