/*
 * Checks Base64Encode against a table of cases: empty input, each padding length, bytes at both
 * ends of the range, both non-alphanumeric characters, and 60 bytes that must come out as one
 * 80-character line.
 */
#include "Engine/Utils/Base64.h"

#include <gtest/gtest.h>

#include <string>

TEST(Base64Test, EncodesWithPaddingAndNoLineBreaks)
{
    const struct
    {
        std::string bytes;
        const char* expected;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foobar", "Zm9vYmFy"},
        {std::string("\x00\xff\xfe", 3), "AP/+"},
        {std::string("\xfb\xef\xbe", 3), "++++"},
        {std::string(60, 'a'), "YWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFh"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, Base64Encode(c.bytes.data(), c.bytes.size())) << c.bytes;
}
