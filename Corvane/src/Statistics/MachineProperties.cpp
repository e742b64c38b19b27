/*
 * Fills the statistics client's user properties with facts about the machine: OS version, the
 * monitor list, the user's country and the UI language. Each step stands alone and returns without
 * setting its property when a system call fails, so one gap leaves the others. The values are only
 * stored in the client, so hits sent after this call carry them.
 */
#include "Engine/Statistics/MachineProperties.h"

#include "Engine/Statistics/GoogleAnalytics4.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// The extended version record's size, which RtlGetVersion checks.
constexpr ULONG kVersionRecordSize = 284;
// A UI language with this value gets no os_language property.
constexpr LANGID kCustomUiDefault = 0x1400;

// Laid out as the start of the extended version record: size first, then major, minor and build,
// with the rest as padding.
struct VersionRecord
{
    ULONG size;
    ULONG major;
    ULONG minor;
    ULONG build;
    BYTE rest[kVersionRecordSize - 4 * sizeof(ULONG)];
};
static_assert(sizeof(VersionRecord) == kVersionRecordSize);

void SetOsVersion(GoogleAnalytics4& statistics)
{
    // Looked up at run time; if the library or the function is missing, no os_version is set.
    const HMODULE ntdll = LoadLibraryA("ntdll.dll");
    if (!ntdll)
        return;
    using RtlGetVersionFunction = LONG(WINAPI*)(VersionRecord*);
    const auto getVersion =
        reinterpret_cast<RtlGetVersionFunction>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
    if (getVersion)
    {
        VersionRecord version = {};
        version.size = kVersionRecordSize;
        // Its result is not checked; the zeroed record would then give "0.0.0".
        getVersion(&version);
        char text[40];
        snprintf(text, sizeof(text), "%i.%i.%i", static_cast<int>(version.major), static_cast<int>(version.minor),
                 static_cast<int>(version.build));
        statistics.SetUserProperty("os_version", text);
    }
    FreeLibrary(ntdll);
}

void SetScreens(GoogleAnalytics4& statistics, const std::vector<ScreenSize>& monitors)
{
    // Always set, as "0" for an empty list.
    statistics.SetUserProperty("screen_count", std::to_string(monitors.size()));
    for (size_t i = 0; i < monitors.size(); ++i)
    {
        // The first monitor is "screen_size", then "screen_size2", "screen_size3"; each value
        // reads like "1920x1080".
        const std::string name = i == 0 ? "screen_size" : "screen_size" + std::to_string(i + 1);
        statistics.SetUserProperty(name, std::to_string(monitors[i].Width) + "x" + std::to_string(monitors[i].Height));
    }
}

void SetCountry(GoogleAnalytics4& statistics)
{
    const GEOID nation = GetUserGeoID(GEOCLASS_NATION);
    // A call with no buffer returns the size including the terminating NUL, which is dropped
    // below: 3 for a two-letter code.
    const int size = GetGeoInfoA(nation, GEO_ISO2, nullptr, 0, 0);
    if (size <= 0)
        return;
    std::vector<char> text(static_cast<size_t>(size));
    if (GetGeoInfoA(nation, GEO_ISO2, text.data(), size, 0) == 0)
        return;
    statistics.SetUserProperty("country", std::string(text.data(), static_cast<size_t>(size - 1)));
}

void SetSystemLanguage(GoogleAnalytics4& statistics)
{
    const LANGID language = GetUserDefaultUILanguage();
    if (language == kCustomUiDefault)
        return;
    // Same pattern: size first, then fill, then drop the NUL.
    const int size = GetLocaleInfoA(language, LOCALE_SISO639LANGNAME, nullptr, 0);
    if (size <= 0)
        return;
    std::vector<char> text(static_cast<size_t>(size));
    if (GetLocaleInfoA(language, LOCALE_SISO639LANGNAME, text.data(), size) == 0)
        return;
    statistics.SetUserProperty("os_language", std::string(text.data(), static_cast<size_t>(size - 1)));
}
}  // namespace

void SetMachineProperties(GoogleAnalytics4& statistics, const std::vector<ScreenSize>& monitors)
{
    SetOsVersion(statistics);
    SetScreens(statistics, monitors);
    SetCountry(statistics);
    SetSystemLanguage(statistics);
}
