/*
 * A table of paths and whether IsDeviceName must call them devices. Reserved names after a folder
 * or drive, before an extension or blank, and in any case are tested against near misses such as
 * COM0, COM10, CONSOLE and a device name used as a folder.
 */
#include "Engine/Utils/DeviceName.h"

#include <gtest/gtest.h>

TEST(DeviceName, ReservedNamesInAnyFolderCaseAndExtension)
{
    const struct
    {
        const char* path;
        bool device;
    } cases[] = {
        {"NUL", true},          {"con", true},        {"COM1", true},     {"AUX.ogg", true},   {"music\\Lpt9 .mp3", true},
        {"C:prn.txt.bak", true}, {"conout$", true},    {"COM\xB9", true},  {"COM0", false},     {"COM10", false},
        {"CONSOLE.ogg", false},  {"nul\\a.ogg", false}, {"music.ogg", false}, {"", false},      {"AUXILIARY", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.device, IsDeviceName(c.path)) << c.path;
}
