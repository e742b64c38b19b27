/*
 * Checks FormatWindowsEdition against hand-built facts for each Windows family, checks that
 * pre-NT5 and non-NT platforms are rejected, and checks that the live description starts with
 * "Microsoft Windows". Facts fills in only what the formatter reads, defaulting to AMD64 with no
 * suites and no service pack, so each case lists just what it varies.
 */
#include "Engine/System/WindowsEdition.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
WindowsVersionFacts Facts(DWORD major, DWORD minor, DWORD build, BYTE productType, DWORD edition,
                          WORD architecture = PROCESSOR_ARCHITECTURE_AMD64, WORD suites = 0,
                          const char* servicePack = "")
{
    WindowsVersionFacts facts;
    facts.version.dwOSVersionInfoSize = sizeof(facts.version);
    facts.version.dwPlatformId = VER_PLATFORM_WIN32_NT;
    facts.version.dwMajorVersion = major;
    facts.version.dwMinorVersion = minor;
    facts.version.dwBuildNumber = build;
    facts.version.wProductType = productType;
    facts.version.wSuiteMask = suites;
    // strcpy does not check lengths, so the service pack text must fit szCSDVersion.
    strcpy(facts.version.szCSDVersion, servicePack);
    facts.productType = edition;
    facts.processorArchitecture = architecture;
    return facts;
}
}  // namespace

// Build 21999 sits just under the 22000 split, so it still reads as Windows 10. Product types 0
// and 999 aren't in the table and leave a double space. ARM gets no bitness. Blade plus enterprise
// gives Enterprise because that entry comes first. A 5.2 workstation on AMD64 reads as XP x64 with
// no edition.
TEST(WindowsEdition, DescribesEachFamily)
{
    const BYTE kWorkstation = VER_NT_WORKSTATION;
    const BYTE kServer = VER_NT_SERVER;
    const struct
    {
        WindowsVersionFacts facts;
        const char* text;
    } cases[] = {
        {Facts(10, 0, 22631, kWorkstation, 48), "Microsoft Windows 11 Pro (build 22631), 64-bit"},
        {Facts(10, 0, 19045, kWorkstation, 101), "Microsoft Windows 10 Home (build 19045), 64-bit"},
        {Facts(10, 0, 21999, kWorkstation, 0), "Microsoft Windows 10  (build 21999), 64-bit"},
        {Facts(10, 0, 17763, kServer, 999), "Microsoft Windows Server 2016  (build 17763), 64-bit"},
        {Facts(6, 1, 7601, kWorkstation, 1, PROCESSOR_ARCHITECTURE_INTEL, 0, "Service Pack 1"),
         "Microsoft Windows 7 Ultimate Edition Service Pack 1 (build 7601), 32-bit"},
        {Facts(6, 3, 9600, kServer, 7, PROCESSOR_ARCHITECTURE_ARM), "Microsoft Windows Server 2012 R2 Standard Edition (build 9600)"},
        {Facts(5, 2, 3790, kServer, 0, PROCESSOR_ARCHITECTURE_AMD64, VER_SUITE_ENTERPRISE),
         "Microsoft Windows Server 2003, Enterprise x64 Edition (build 3790)"},
        {Facts(5, 2, 3790, kServer, 0, PROCESSOR_ARCHITECTURE_INTEL, VER_SUITE_BLADE | VER_SUITE_ENTERPRISE),
         "Microsoft Windows Server 2003, Enterprise Edition (build 3790)"},
        {Facts(5, 2, 3790, kWorkstation, 0), "Microsoft Windows XP Professional x64 Edition (build 3790)"},
        {Facts(5, 1, 2600, kWorkstation, 0, PROCESSOR_ARCHITECTURE_INTEL, VER_SUITE_PERSONAL, "Service Pack 3"),
         "Microsoft Windows XP Home Edition Service Pack 3 (build 2600)"},
        {Facts(5, 0, 2195, kServer, 0, PROCESSOR_ARCHITECTURE_INTEL, VER_SUITE_DATACENTER | VER_SUITE_ENTERPRISE),
         "Microsoft Windows 2000 Datacenter Server (build 2195)"},
    };
    for (const auto& c : cases)
    {
        char text[kWindowsEditionTextSize];
        EXPECT_EQ(1, FormatWindowsEdition(c.facts, text)) << c.text;
        EXPECT_STREQ(c.text, text);
    }
}

TEST(WindowsEdition, EarlierFamiliesAreUnsupported)
{
    // Major version 4 is rejected by the major-version check, and the 9x platform id is rejected
    // even with major version 5.
    WindowsVersionFacts nt4 = Facts(4, 0, 1381, VER_NT_WORKSTATION, 0);
    WindowsVersionFacts windows98 = Facts(5, 0, 2222, VER_NT_WORKSTATION, 0);
    windows98.version.dwPlatformId = VER_PLATFORM_WIN32_WINDOWS;
    for (const WindowsVersionFacts& facts : {nt4, windows98})
    {
        // Preset to "x"; only the return value is checked.
        char text[kWindowsEditionTextSize] = "x";
        EXPECT_EQ(0, FormatWindowsEdition(facts, text));
    }
}

TEST(WindowsEdition, ThisSystemIsDescribed)
{
    // rfind with position 0 returns 0 only when the text starts with the prefix.
    EXPECT_EQ(0u, GetWindowsDescription().rfind("Microsoft Windows", 0)) << GetWindowsDescription();
}
