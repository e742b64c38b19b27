// The desktop picture watch on this prefix's own desktop key: the values it touches come back.
#include "Engine/Shell/DesktopWallpaperWatch.h"
#include "ScopedUserText.h"

#include <gtest/gtest.h>

namespace
{
constexpr char kDesktopKey[] = "Control Panel\\Desktop";

// A change notification arrives asynchronously: waits a little for it to be signalled.
bool SeesChangeSoon(CDesktopWallpaperWatch& watch)
{
    // Polls for up to about two seconds in 20 ms steps.
    for (int waited = 0; waited < 2000; waited += 20)
    {
        if (watch.HasChanged())
            return true;
        Sleep(20);
    }
    return false;
}
}  // namespace

TEST(DesktopWallpaperWatch, OnlyAChangedPictureCounts)
{
    const CScopedUserText picture(kDesktopKey, "WallPaper", "C:\\users\\root\\Pictures\\pond.bmp");
    // A second value of the same key, to set off the notification without touching the picture.
    const CScopedUserText timeout(kDesktopKey, "ScreenSaveTimeOut", "600");
    CDesktopWallpaperWatch watch;
    watch.Start();
    EXPECT_EQ("C:\\users\\root\\Pictures\\pond.bmp", watch.GetRememberedText());
    // Nothing has been written since Start, so the event is not signalled.
    EXPECT_FALSE(watch.HasChanged());

    WriteUserText(kDesktopKey, "ScreenSaveTimeOut", "900");
    // The write signals the event, but HasChanged finds the picture text unchanged and re-arms.
    EXPECT_FALSE(SeesChangeSoon(watch)) << "another value of the key";
    WriteUserText(kDesktopKey, "WallPaper", "C:\\users\\root\\Pictures\\pond.bmp");
    EXPECT_FALSE(SeesChangeSoon(watch)) << "the same picture written again";

    WriteUserText(kDesktopKey, "WallPaper", "C:\\users\\root\\Pictures\\lilies.bmp");
    EXPECT_TRUE(SeesChangeSoon(watch));
    EXPECT_EQ("C:\\users\\root\\Pictures\\lilies.bmp", watch.GetRememberedText());
    // The signal was consumed and the new text remembered, so a second poll sees nothing.
    EXPECT_FALSE(watch.HasChanged()) << "once a change";

    WriteUserText(kDesktopKey, "WallPaper", "C:\\users\\root\\Pictures\\pond.bmp");
    EXPECT_TRUE(SeesChangeSoon(watch)) << "the watch was armed again";
    watch.Stop();
    // Stop nulls the event, so HasChanged returns false at once.
    EXPECT_FALSE(watch.HasChanged());
}
