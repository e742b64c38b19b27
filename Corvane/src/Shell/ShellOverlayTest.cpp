// The shell's text scale: the back buffer's size, the font's line height and the factor of narrow
// screens.
#include "Engine/Shell/ShellOverlay.h"

#include <gtest/gtest.h>

TEST(OverlayTextScale, FollowsTheBackBufferAndTheFontLineHeight)
{
    const struct
    {
        UINT width, height;
        int lineHeight;
        float expected;
    } cases[] = {
        {800, 600, 30, 600.0f / 768.0f * 15.0f / 30.0f * 1.35f},
        {640, 480, 15, 480.0f / 768.0f * 1.5f},
        {641, 480, 15, 480.0f / 768.0f * 1.35f},
        {1024, 768, 15, 1.2f},
        {1280, 1024, 43, 1024.0f / 768.0f * 15.0f / 43.0f * 1.1f},
        {1920, 1080, 15, 1080.0f / 768.0f},
        // A font that did not load has no lines: nothing is drawn, and nothing is divided by zero.
        {1024, 768, 0, 1.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.expected, OverlayTextScale(c.width, c.height, c.lineHeight))
            << c.width << " x " << c.height << ", line height " << c.lineHeight;
}
