/*
 * Checks the viewport fit against worked screen sizes and checks each monitor-shape choice against
 * its ratio, including the fallbacks for an out-of-range choice and an unknown desktop shape.
 */
#include "Engine/Shell/WidescreenViewport.h"

#include <gtest/gtest.h>

TEST(WidescreenViewport, WidePictureGetsBarsOnOtherScreens)
{
    // Traced: 1280 x 1024 on 4:3 has 1.067-wide pixels, so 1.6 needs 853 rows and (1024 - 853) / 2
    // = 85 rows of bar above. 2560 x 1080 has square pixels, so 16:9 narrows to 1920, starting at
    // 320. 1920 x 1080 on 4:3 would need 2304 columns, so it keeps 1920.
    const struct
    {
        const char* name;
        DWORD width, height;
        float target, monitorAspect;
        D3DVIEWPORT9 expected;
    } cases[] = {
        {"16:10 monitor at 16:10", 1680, 1050, 1.6f, 1.6f, {0, 0, 1680, 1050, 0, 1}},
        {"1280 x 1024 on a 4:3 monitor", 1280, 1024, 1.6f, 4.0f / 3.0f, {0, 85, 1280, 853, 0, 1}},
        {"2560 x 1080 at its own shape", 2560, 1080, 16.0f / 9.0f, 2560.0f / 1080.0f, {320, 0, 1920, 1080, 0, 1}},
        {"4:3 choice on a 16:9 mode keeps the full width", 1920, 1080, 1.6f, 4.0f / 3.0f, {0, 0, 1920, 1080, 0, 1}},
        {"no viewport", 0, 0, 1.6f, 1.25f, {0, 0, 0, 0, 0, 1}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const D3DVIEWPORT9 full = {0, 0, c.width, c.height, 0.0f, 1.0f};

        const D3DVIEWPORT9 emulated = EmulateWidescreenViewport(full, c.target, c.monitorAspect);

        EXPECT_EQ(c.expected.X, emulated.X);
        EXPECT_EQ(c.expected.Y, emulated.Y);
        EXPECT_EQ(c.expected.Width, emulated.Width);
        EXPECT_EQ(c.expected.Height, emulated.Height);
    }
}

// Choices 6 and -1 fall outside the table, and choice 4 with a desktop shape of 0 falls back; all
// three give the current 1.5.
TEST(WidescreenViewport, MonitorChoicesGiveTheirRatios)
{
    const struct
    {
        int choice;
        float desktop;
        float expected;
    } cases[] = {
        {0, 1.0f, 1.25f},      {1, 1.0f, 4.0f / 3.0f}, {2, 1.0f, 16.0f / 9.0f}, {3, 1.0f, 1.6f},
        {4, 2.37f, 2.37f},     {4, 0.0f, 1.5f},        {5, 1.0f, 7.0f / 3.0f},  {6, 1.0f, 1.5f},
        {-1, 1.0f, 1.5f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.expected, MonitorAspectRatioOfChoice(c.choice, c.desktop, 1.5f)) << c.choice;
}
