// The loading screen's rules without a device: which translations may format the percentage, when
// a frame is due and where the logo goes.
#include "Engine/Shell/LoadingScreen.h"

#include <gtest/gtest.h>

#include <vector>

// The English fallback's "%.1i" asks for at least one digit, so 42 prints as 42 in every fallback
// case.
TEST(LoadingText, TranslationFormatsOnlyWhenItConvertsExactlyOneInteger)
{
    const struct
    {
        const char* translation;
        const char* shown;
    } cases[] = {
        {"Loading... %.1i%%", "Loading... 42%"},
        {"Laden... %d%%", "Laden... 42%"},
        {"%%%i yüklendi", "%42 yüklendi"},
        {"Загрузка... %.1i%%", "Загрузка... 42%"},
        {"Loading %03i", "Loading 042"},
        {"Loading... %-5.2i|", "Loading... 42   |"},
        // Anything that would read a missing argument, or none at all, falls back to English.
        {"Loading... %s%%", "Loading... 42%"},
        {"Loading %i of %i", "Loading... 42%"},
        {"Loading... %n", "Loading... 42%"},
        {"Loading... %*d", "Loading... 42%"},
        {"Loading... %lld%%", "Loading... 42%"},
        {"Loading... %.1i%", "Loading... 42%"},
        {"Loading... 100%%", "Loading... 42%"},
        {"", "Loading... 42%"},
    };
    // Each translation formats 42: "%03i" pads to 042, "%-5.2i" pads left-justified to five
    // places, and "%%%i" keeps a literal percent before the number.
    for (const auto& c : cases)
        EXPECT_EQ(c.shown, FormatLoadingText(c.translation, 42)) << c.translation;
}

TEST(LoadingSteps, FramesAreDueOnNewPercentsAtMostEveryFiftyMillisecondsAndOnceAtTheEnd)
{
    // One call to TakeStep: its increment, the clock, and what it should return.
    struct Report
    {
        uint32_t increment;
        double time;
        int drawn;  // the percent drawn, -1 for none
    };
    const struct
    {
        const char* name;
        uint32_t count;
        std::vector<Report> reports;
    } cases[] = {
        {"count of 0", 0, {{1, 0.0, -1}, {100000, 1.0, -1}}},
        {"first report past the count", 1, {{2, 0.0, -1}}},
        {"four steps", 4, {{1, 0.0, 25}, {1, 0.01, -1}, {1, 0.1, 75}, {1, 0.11, 100}, {1, 0.5, -1}, {100000, 0.6, -1}}},
        {"the same percent twice", 400, {{1, 0.0, 0}, {1, 1.0, -1}, {2, 2.0, 1}}},
        {"fewer reports than the count", 10, {{1, 0.0, 10}, {1, 0.2, 20}, {100000, 0.21, 100}, {100000, 0.3, -1}}},
        {"a hundred percent twice", 2, {{2, 0.0, 100}, {0, 0.01, 100}, {1, 0.02, -1}}},
    };
    // In "four steps" the report at 0.01 reaches 50 % but comes 10 ms after the 25 % frame, so
    // nothing is drawn. At 0.11 the 100 % frame ignores the interval, and the report past the
    // count at 0.5 draws nothing.
    for (const auto& c : cases)
    {
        // A fresh screen per case, so no percent or time carries over.
        CLoadingScreen screen;
        uint32_t step = 0;
        uint32_t expectedStep = 0;
        for (const Report& report : c.reports)
        {
            // 100 is returned each time the step equals the count, as in "a hundred percent
            // twice"; only a step past the count after that returns nothing.
            const std::optional<uint32_t> percent = screen.TakeStep(step, report.increment, c.count, report.time);
            expectedStep += report.increment;
            // The step grows by every increment, even when no frame is due.
            EXPECT_EQ(expectedStep, step) << c.name;
            EXPECT_EQ(report.drawn, percent ? static_cast<int>(*percent) : -1) << c.name << " at " << report.time;
        }
    }
}

TEST(LoadingLogo, IsCentredScaledFromTheDesignScreenAndKeptAboveTheLine)
{
    const struct
    {
        const char* name;
        uint32_t image[2];
        uint32_t backBuffer[2];
        float aspect;
        float bottomLimit;
        RECT expected;
    } cases[] = {
        {"full HD", {1024, 512}, {1920, 1080}, 16.0f / 9.0f, 810.0f, {448, 284, 1472, 796}},
        {"landscape scales by height", {1024, 512}, {1024, 768}, 4.0f / 3.0f, 576.0f, {148, 202, 876, 566}},
        {"portrait scales by width", {1024, 512}, {768, 1024}, 0.75f, 768.0f, {179, 410, 588, 614}},
        {"square counts as portrait", {1024, 512}, {960, 960}, 1.0f, 720.0f, {224, 352, 736, 608}},
        {"moved up to the limit", {1024, 1024}, {1920, 1080}, 16.0f / 9.0f, 810.0f, {448, -214, 1472, 810}},
    };
    // In "full HD" the scale is 1080 / 1080 = 1, so 1024 x 512 sits at (1920 - 1024) / 2 = 448 and
    // (1080 - 512) / 2 = 284. The limits are 450 / 600 of a window as tall as the back buffer.
    for (const auto& c : cases)
    {
        const RECT rect =
            LayOutLogoRect(c.image[0], c.image[1], c.backBuffer[0], c.backBuffer[1], c.aspect, c.bottomLimit);
        EXPECT_EQ(c.expected.left, rect.left) << c.name;
        EXPECT_EQ(c.expected.top, rect.top) << c.name;
        EXPECT_EQ(c.expected.right, rect.right) << c.name;
        EXPECT_EQ(c.expected.bottom, rect.bottom) << c.name;
    }
}
