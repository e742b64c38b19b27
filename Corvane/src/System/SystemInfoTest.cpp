/*
 * Tests the system log block by capturing the global log and comparing its lines without time
 * stamps. The full block runs with a testing clock so its first line can be compared exactly, and
 * later lines are matched by pattern in order because their values come from the machine. The
 * clock routine is also run with a failing power source, and the adapter routine with fixed
 * identifier fields and three memory sizes.
 */
#include "Engine/System/SystemInfo.h"

#include "LogCapture.h"
#include "TestingClock.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

namespace
{
// The lines the global log received since the capture began, without their time stamps.
std::vector<std::string> Lines(const CLogCapture& capture)
{
    // std::getline drops each line's "\n", so lines compare without it.
    std::istringstream text(capture.UnstampedText());
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

LONG WINAPI FailingPowerInformation(POWER_INFORMATION_LEVEL, PVOID, ULONG, PVOID, ULONG)
{
    // Any nonzero status sends LogProcessorClock down its fallback path.
    return static_cast<LONG>(0xC0000022);
}

// Each pattern must match a line, in this order; other lines may come between them.
void ExpectLinesInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& patterns)
{
    size_t line = 0;
    for (const std::string& pattern : patterns)
    {
        const std::regex expression(pattern);
        // regex_match must match the whole line; each match consumes its line, so a pattern
        // searches only after the previous match and two patterns never share a line.
        while (line < lines.size() && !std::regex_match(lines[line], expression))
            ++line;
        ASSERT_LT(line, lines.size()) << "no line for " << pattern;
        ++line;
    }
}
}  // namespace

TEST(LogSystemInfo, WritesTheBlockInOrder)
{
    CTestingClock clock;
    CLogCapture capture;
    LogSystemInfo();
    const std::vector<std::string> lines = Lines(capture);
    ASSERT_GE(lines.size(), 6u);
    // With the testing clock in place, the first line is expected to be exact.
    EXPECT_EQ("Local date/time: 01.08.2022 01 01:35:25", lines[0]);
    EXPECT_EQ(0u, lines[1].rfind("CPU: ", 0)) << lines[1];
    // The clock pattern accepts either the first core's line or the fallback line, whose megahertz
    // figure may be negative.
    ExpectLinesInOrder(lines, {
                                  "Local date/time: .*",
                                  "CPU: .*",
                                  "( core 0 frequency: current [0-9]+ Mhz, maximum [0-9]+ Mhz|CPU ~ -?[0-9]+ Mhz\\.)",
                                  "Microsoft Windows .*\\(build [0-9]+\\), 64-bit",
                                  "User has administrative rights: (yes|no)",
                                  "Screensaver active: (yes|no)",
                                  "Screensaver timeout: [0-9]+",
                              });
    // The screensaver timeout line must end the block.
    EXPECT_EQ(0u, lines.back().rfind("Screensaver timeout: ", 0)) << lines.back();
}

TEST(LogSystemInfo, FailedPowerInformationMeasuresTheClock)
{
    CLogCapture capture;
    LogProcessorClock(FailingPowerInformation);
    const std::vector<std::string> lines = Lines(capture);
    // Exactly two lines are expected, the failed status and the fallback clock, with no per-core
    // lines.
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ("CallNtPowerInformation call failed (error: c0000022).", lines[0]);
    EXPECT_TRUE(std::regex_match(lines[1], std::regex("CPU ~ [0-9]+ Mhz\\."))) << lines[1];
}

TEST(LogAdapterIdentifier, WritesIdsAndDriverVersion)
{
    D3DADAPTER_IDENTIFIER9 identifier = {};
    strcpy(identifier.Description, "Pond Adapter");
    strcpy(identifier.Driver, "pond.dll");
    identifier.VendorId = 0x10DE;
    identifier.DeviceId = 0x06CD;
    identifier.SubSysId = 0;
    identifier.Revision = 0xA1;
    identifier.WHQLLevel = 1;
    identifier.DriverVersion.HighPart = (30 << 16) | 16;
    identifier.DriverVersion.LowPart = (15u << 16) | 4660u;

    const struct
    {
        uint32_t memory;
        const char* line;
    } memories[] = {{512u << 20, "Free video memory: 512MB"}, {4289724415u, "Free video memory: 4091MB"}, {0, "Free video memory: 0MB"}};
    // The second size is just under 4091 MB yet logs 4091, because of the float rounding in
    // LogAdapterIdentifier.
    for (const auto& memory : memories)
    {
        CLogCapture capture;
        LogAdapterIdentifier(identifier, memory.memory);
        const std::vector<std::string> expected = {
            "Adapter description: Pond Adapter",
            memory.line,
            "Chipset VendorId: 4318(10de)",
            "Chipset DeviceId: 1741(6cd)",
            "Chipset SubSysId: 0(0)",
            "Chipset Revision: 161(a1)",
            "Driver description: pond.dll",
            "Driver WHQLLevel: 1",
            "Product ID: 30",
            "Version: 16.15",
            "Build: 4660",
        };
        EXPECT_EQ(expected, Lines(capture));
    }
}
