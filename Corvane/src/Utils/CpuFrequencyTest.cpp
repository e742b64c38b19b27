#include "Engine/Utils/CpuFrequency.h"

#include <gtest/gtest.h>

TEST(CpuFrequency, MeasuresAPlausibleClock)
{
    const int32_t megahertz = GetCpuFrequency();
    EXPECT_GT(megahertz, 100);
    EXPECT_LT(megahertz, 20000);
}
