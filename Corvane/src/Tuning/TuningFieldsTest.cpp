// A tuned whole number kept within its range: the control file is the user's to edit, so any float
// may arrive, and none may reach a conversion that has no result for it.
#include "Engine/Tuning/TuningFields.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <limits>

TEST(TuningFields, ACountIsCutTowardZeroAndKeptWithinItsRangeWithALine)
{
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    const struct
    {
        float value;
        int32_t expected;
        const char* line;
    } cases[] = {
        {25.0f, 25, nullptr},
        {99.9f, 99, nullptr},
        {0.0f, 0, nullptr},
        {-0.5f, 0, nullptr},
        {100.0f, 99, "Warning: Some.Count: the value 100 is outside 0 to 99 and becomes 99\n"},
        {-1.0f, 0, "Warning: Some.Count: the value -1 is outside 0 to 99 and becomes 0\n"},
        {2147483648.0f, 99, "Warning: Some.Count: the value 2147483648 is outside 0 to 99 and becomes 99\n"},
        {-1e10f, 0, "Warning: Some.Count: the value -10000000000 is outside 0 to 99 and becomes 0\n"},
        {kInfinity, 99, "Warning: Some.Count: the value inf is outside 0 to 99 and becomes 99\n"},
        {kNaN, 0, "Warning: Some.Count: the value nan is outside 0 to 99 and becomes 0\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        const CLogCapture log;
        EXPECT_EQ(c.expected, TuningCountWithin("Some.Count", c.value, 0, 99));
        EXPECT_EQ(c.line ? c.line : "", log.UnstampedText());
    }
}
