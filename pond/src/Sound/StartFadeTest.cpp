// The start-up fade and the picture's one fade writer: frame after frame of one run, the picture's
// level (or none, which leaves it as it is) with and without a fade of the camera changes.
#include "Sound/StartFade.h"

#include <gtest/gtest.h>

#include <optional>

TEST(StartFade, ThePictureFadesInOverThreeSecondsThenTheCameraChangesFadeIt)
{
    const std::optional<float> none;
    const struct
    {
        const char* name;
        double time;
        std::optional<float> cameraFade;
        std::optional<float> level;
        std::optional<float> soundPart;
    } frames[] = {
        {"a clock that went back counts as the start", -1.0, none, 0.0f, 0.0f},
        {"the start", 0.0, none, 0.0f, 0.0f},
        {"halfway along the sine", 1.5, none, 0.70710677f, 0.5f},
        {"before 3 s the camera changes wait", 2.9, 0.5f, 0.99862951f, 0.96666664f},
        {"the fade's last frame, full", 3.0, none, 1.0f, 1.0f},
        {"then the picture is left as it is", 10.0, none, none, none},
        {"or to the camera changes", 10.0, 0.25f, 0.25f, none},
        {"a clock that goes back does not fade again", 1.0, none, none, none},
    };
    CStartFade fade;
    for (const auto& frame : frames)
    {
        SCOPED_TRACE(frame.name);
        const std::optional<SStartFadeLevels> start = fade.Step(frame.time);
        ASSERT_EQ(frame.soundPart.has_value(), start.has_value());
        if (start)
        {
            EXPECT_FLOAT_EQ(*frame.soundPart, start->part);
        }
        const std::optional<float> level = FrameFadeLevel(frame.time, start, frame.cameraFade);
        ASSERT_EQ(frame.level.has_value(), level.has_value());
        if (level)
        {
            EXPECT_NEAR(*frame.level, *level, 1e-6f);
        }
    }
    EXPECT_TRUE(fade.IsOver());
}

// The first frame may come late: whatever its time from 3 s on, it sets the full levels once; the
// camera changes' fade wins from 3 s on even in that frame.
TEST(StartFade, ALateFirstFrameIsTheFadesLastAndTheCameraChangesWinFromThreeSeconds)
{
    const struct
    {
        double time;
        std::optional<float> cameraFade;
        float level;
    } cases[] = {{3.0, std::nullopt, 1.0f}, {10.0, std::nullopt, 1.0f}, {3.0, 0.5f, 0.5f}, {10.0, 0.0f, 0.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.time);
        CStartFade fade;
        const std::optional<SStartFadeLevels> start = fade.Step(c.time);
        ASSERT_TRUE(start.has_value());
        EXPECT_FLOAT_EQ(1.0f, start->part);
        EXPECT_EQ(std::optional<float>(c.level), FrameFadeLevel(c.time, start, c.cameraFade));
        EXPECT_FALSE(fade.Step(c.time + 1.0).has_value());
    }
}
