// Monitor names from WMI records: matched by the hardware id in both device paths, the last match
// naming the monitor, its characters cut at 64 or at the first zero.
#include "MonitorNames.h"

#include <gtest/gtest.h>

namespace
{
// One number for each char of the text, in order.
std::vector<uint32_t> Characters(const std::string& text)
{
    return std::vector<uint32_t>(text.begin(), text.end());
}

// A record that has a name, with its instance path, its characters and the stated length.
MonitorIdRecord Record(const wchar_t* instance, const std::string& name, uint16_t length)
{
    MonitorIdRecord record;
    record.InstanceName = instance;
    record.HasName = true;
    record.NameLength = length;
    record.Name = Characters(name);
    return record;
}
}  // namespace

// The id is the text between the first and second backslash, or up to the end when there is no
// second one; without a backslash it is empty.
TEST(MonitorNames, HardwareIdIsTheSecondElementOfThePath)
{
    const struct
    {
        const wchar_t* path;
        const wchar_t* id;
    } cases[] = {
        {L"MONITOR\\DEL4065\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0001", L"DEL4065"},
        {L"DISPLAY\\DEL4065\\5&2a1b&0&UID4353_0", L"DEL4065"},
        {L"MONITOR\\Default_Monitor", L"Default_Monitor"},
        {L"MONITOR", L""},
        {L"", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::wstring(c.id), GetMonitorHardwareId(c.path));
}

TEST(MonitorNames, LastMatchingRecordNamesTheMonitor)
{
    // Seventy characters with a stated length of 70, which the 64-character limit cuts to 64.
    const std::string longName(70, 'N');
    // "DELL", a zero, then "GARBAGE": twelve characters, so length 12 covers the whole text and
    // only the zero ends the name.
    std::string zeroInside = "DELL";
    zeroInside += '\0';
    zeroInside += "GARBAGE";
    const struct
    {
        const char* name;
        std::vector<MonitorIdRecord> records;
        std::string expected;
    } cases[] = {
        {"one match", {Record(L"DISPLAY\\DEL4065\\1", "DELL U2412M", 11)}, "DELL U2412M"},
        {"another monitor", {Record(L"DISPLAY\\SAM0A7A\\1", "SyncMaster", 10)}, ""},
        {"the later match wins",
         {Record(L"DISPLAY\\DEL4065\\1", "First", 5), Record(L"DISPLAY\\SAM0A7A\\1", "Other", 5),
          Record(L"DISPLAY\\DEL4065\\2", "Second", 6)},
         "Second"},
        {"the count cuts the name", {Record(L"DISPLAY\\DEL4065\\1", "DELL U2412M", 4)}, "DELL"},
        {"a count of 0 gives no name", {Record(L"DISPLAY\\DEL4065\\1", "DELL", 0)}, ""},
        {"64 characters at most", {Record(L"DISPLAY\\DEL4065\\1", longName, 70)}, std::string(64, 'N')},
        {"a zero ends the name", {Record(L"DISPLAY\\DEL4065\\1", zeroInside, 12)}, "DELL"},
        {"case counts", {Record(L"DISPLAY\\del4065\\1", "DELL", 4)}, ""},
        {"no records", {}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, PickMonitorName(c.records, L"DEL4065")) << c.name;

    // A record that matches and has characters still gives no name when HasName is false.
    MonitorIdRecord nameless = Record(L"DISPLAY\\DEL4065\\1", "DELL", 4);
    nameless.HasName = false;
    EXPECT_EQ("", PickMonitorName({nameless}, L"DEL4065"));
}
