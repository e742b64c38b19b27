/*
 * Table tests for both enabling rules. The fixed narrow aspects always allow widescreen emulation,
 * and wide or out-of-list codes never do. Autodetect splits on the desktop's width-to-height
 * ratio, and a zero-sized desktop counts as not available.
 */
#include "DialogRules.h"

#include <gtest/gtest.h>

TEST(DialogRules, WidescreenEmulationOnlyForNarrowMonitors)
{
    const struct
    {
        int aspect;
        unsigned width;
        unsigned height;
        bool available;
    } cases[] = {
        {Aspect5To4, 1920, 1080, true},       {Aspect4To3, 1920, 1080, true},
        {Aspect16To9, 1024, 768, false},      {Aspect16To10, 1024, 768, false},
        {AspectAutodetect, 1280, 1024, true}, {AspectAutodetect, 1024, 768, true},
        {AspectAutodetect, 1440, 900, false}, {AspectAutodetect, 1680, 1050, false},
        {AspectAutodetect, 1920, 1080, false}, {AspectAutodetect, 0, 0, false},
        {7, 1024, 768, false},                {-1, 1024, 768, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.available, IsWidescreenEmulationAvailable(c.aspect, c.width, c.height))
            << c.aspect << " " << c.width << "x" << c.height;
}

TEST(DialogRules, EditPlaylistNeedsMusicAndThePlaylist)
{
    // Editing the playlist needs music switched on (disableMusic 0) and the playlist in use; all
    // four combinations are checked.
    EXPECT_TRUE(IsEditPlaylistEnabled(0, 1));
    EXPECT_FALSE(IsEditPlaylistEnabled(0, 0));
    EXPECT_FALSE(IsEditPlaylistEnabled(1, 1));
    EXPECT_FALSE(IsEditPlaylistEnabled(1, 0));
}
