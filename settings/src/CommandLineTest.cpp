#include "CommandLine.h"

#include <gtest/gtest.h>

TEST(ScreensaverCommandLine, SwitchChoosesModeAndWindow)
{
    const struct
    {
        const char* commandLine;
        ScreensaverMode mode;
        uint32_t window;
    } cases[] = {
        {"saver.scr", ModeSettings, 0},
        {"saver.scr ", ModeSettings, 0},
        {"\"C:\\Pond\\saver.scr\"", ModeSettings, 0},
        {"saver.scr /c", ModeSettings, 0},
        {"saver.scr -C", ModeSettings, 0},
        {"saver.scr /c:4711", ModeSettings, 4711},
        {"saver.scr /s", ModeRun, 0},
        {"saver.scr /S", ModeRun, 0},
        {"saver.scr /x", ModeRun, 0},
        {"saver.scr /9", ModeRun, 0},
        {"saver.scr /", ModeRun, 0},
        {"saver.scr /s 1234", ModeRun, 0},
        {"saver.scr /p 1234", ModePreview, 1234},
        {"saver.scr /p:1234", ModePreview, 1234},
        {"saver.scr /P1234", ModePreview, 1234},
        {"saver.scr /p=1234", ModePreview, 1234},
        {"saver.scr /p 12x34", ModePreview, 12},
        {"saver.scr /p", ModePreview, 0},
        {"saver.scr /t", ModeNone, 0},
        {"saver.scr /T 5", ModeNone, 0},
        {"saver.scr text /a 77", ModeChangePassword, 77},
        {"saver.scr 42 words /c 7", ModeSettings, 7},
        {"saver.scr words only", ModeSettings, 0},
        // The program name may hold blanks and dashes when it is quoted.
        {"\"C:\\My Saver\\my-pond.scr\" /s", ModeRun, 0},
        {"\"C:\\My Saver\\my-pond.scr\"", ModeSettings, 0},
        // Unquoted, it ends at its first blank and the rest of the name is scanned for the switch.
        {"C:\\My Saver\\my-pond.scr", ModePreview, 0},
        // An unclosed quote runs to the end.
        {"\"C:\\Saver /s", ModeSettings, 0},
        // Window numbers wrap at 32 bits.
        {"saver.scr /c 4294967297", ModeSettings, 1},
        {"", ModeSettings, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.commandLine);
        const ScreensaverCommand command = ParseScreensaverCommandLine(c.commandLine);
        EXPECT_EQ(c.mode, command.mode);
        EXPECT_EQ(c.window, command.window);
    }
    EXPECT_EQ(ModeSettings, ParseScreensaverCommandLine(nullptr).mode);
}
