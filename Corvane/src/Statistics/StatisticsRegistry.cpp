/*
 * Reads and writes the statistics values under the maker's key in HKEY_LOCAL_MACHINE: the switch
 * that turns statistics off, the client id, the session count, a server override and the
 * measurement id. Values that go into every request are read through a check that rejects line
 * breaks. The client id is created and stored the first time none can be read, and each call to
 * IncrementSessionCount reads the count, raises it and writes it back.
 */
#include "Engine/Statistics/StatisticsRegistry.h"

#include "Engine/Utils/Log.h"
#include "Engine/Utils/MakerKey.h"
#include "Engine/Utils/Registry.h"

#include <windows.h>
#include <objbase.h>

#include <algorithm>
#include <climits>
#include <cstdio>

namespace
{
// Used when no measurement id is stored, or when the stored one is empty or refused.
const char kDefaultMeasurementId[] = "HP4WNV5173";
constexpr unsigned long kMaxPort = 65535;

bool IsPlainNumber(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool ReadMakerString(const char* name, std::string& value)
{
    // Succeeds only when the value exists and reads as a string; a DWORD of the same name does not
    // count.
    return SUCCEEDED(RegistryReadString(HKEY_LOCAL_MACHINE, GetMakerKey(), name, value, true));
}

// The client id and the measurement id go into every hit's request. A line break has no place in
// either, so such a value counts as not set.
bool ReadSingleLineMakerString(const char* name, std::string& value)
{
    if (!ReadMakerString(name, value))
        return false;
    if (value.find_first_of("\r\n") == std::string::npos)
        return true;
    LogPrint(GlobalLog, "Statistics value \"%s\" holds a line break: it counts as not set\n", name);
    value.clear();
    return false;
}

bool WriteMakerString(const char* name, const std::string& value)
{
    return SUCCEEDED(RegistryWriteString(HKEY_LOCAL_MACHINE, GetMakerKey(), name, value, true));
}
}  // namespace

bool IsAnalyticsDisabled()
{
    std::string ignored;
    // Only presence matters: any string, even "" or "no", turns statistics off.
    return ReadMakerString("DisableAnalytics", ignored);
}

std::pair<std::string, bool> ReadClientGuid()
{
    std::string stored;
    // A stored empty id has no line break and is returned as it is, which gives the caller no
    // client.
    if (ReadSingleLineMakerString("ClientGuid", stored))
        return {stored, false};
    const std::string created = CreateGuidText();
    // If the new id cannot be stored, an empty id is returned so no statistics are sent.
    if (!WriteMakerString("ClientGuid", created))
        return {std::string(), false};
    return {created, true};
}

int IncrementSessionCount()
{
    std::string stored;
    int count = 1;
    // Digits only and at most 10 of them, so stoull cannot overflow. "7" gives 8, "2147483646"
    // gives 2147483647, while "2147483647", "-3" and "12x" start again at 1.
    if (ReadMakerString("SessionCount", stored) && IsPlainNumber(stored) && stored.size() <= 10)
    {
        const unsigned long long previous = std::stoull(stored);
        if (previous < INT_MAX)
            count = static_cast<int>(previous) + 1;
    }
    // The write result is not checked; the count is returned either way.
    WriteMakerString("SessionCount", std::to_string(count));
    return count;
}

std::string CreateGuidText()
{
    GUID guid = {};
    CoCreateGuid(&guid);
    char text[40];
    // Upper-case hex in 8-4-4-4-12 groups, without braces.
    snprintf(text, sizeof(text), "%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", guid.Data1, guid.Data2,
             guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
             guid.Data4[6], guid.Data4[7]);
    return text;
}

std::string GetWindowsVersionText()
{
    const char versionKey[] = "Software\\Microsoft\\Windows NT\\CurrentVersion";
    uint32_t major = 0;
    uint32_t minor = 0;
    // Both numbers are needed; otherwise the string CurrentVersion is used, and "Unknown" when
    // that fails too.
    if (SUCCEEDED(RegistryReadDword(HKEY_LOCAL_MACHINE, versionKey, "CurrentMajorVersionNumber", major, true)) &&
        SUCCEEDED(RegistryReadDword(HKEY_LOCAL_MACHINE, versionKey, "CurrentMinorVersionNumber", minor, true)))
        return std::to_string(major) + "." + std::to_string(minor);
    std::string version;
    if (SUCCEEDED(RegistryReadString(HKEY_LOCAL_MACHINE, versionKey, "CurrentVersion", version, true)))
        return version;
    return "Unknown";
}

StatisticsServer ReadStatisticsServer()
{
    StatisticsServer server;
    std::string text;
    if (!ReadMakerString("StatisticsServer", text))
        return server;
    // The last colon is used, so only text after it can be the port.
    const size_t colon = text.rfind(':');
    const std::string port = colon == std::string::npos ? std::string() : text.substr(colon + 1);
    // The port is split off only when it is 1 to 5 digits and at most 65535. "localhost:8443"
    // gives localhost and 8443, ":8443" an empty host and 8443, and "host:99999" keeps the whole
    // text as host with port left at 0.
    if (IsPlainNumber(port) && port.size() <= 5 && std::stoul(port) <= kMaxPort)
    {
        server.Port = static_cast<uint16_t>(std::stoul(port));
        text.erase(colon);
    }
    server.Host = text;
    return server;
}

std::string ReadMeasurementId()
{
    std::string id;
    // An empty stored id counts as not set.
    if (!ReadSingleLineMakerString("StatisticsMeasurementId", id) || id.empty())
        return kDefaultMeasurementId;
    return id;
}
