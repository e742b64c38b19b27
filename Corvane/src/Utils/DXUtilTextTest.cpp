/*
 * Checks where the text helpers cut and terminate: a size that cuts the text, -1 for the whole
 * text, strncpy's missing terminator and zero fill, and a null destination. It also checks that
 * TraceResult passes its result back.
 */
#include "Engine/Utils/DXUtilText.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
TEST(TextConversion, BoundsAndTerminators)
{
    wchar_t wide[8];
    DXUtil::AnsiToWide(wide, "hello", 3);
    EXPECT_STREQ(L"he", wide);
    DXUtil::AnsiToWide(wide, "hello", -1);
    EXPECT_STREQ(L"hello", wide);
    char narrow[8];
    DXUtil::WideToAnsi(narrow, L"pond", 2);
    // Size 2 leaves room for one character and the zero.
    EXPECT_STREQ("p", narrow);
    DXUtil::WideToAnsi(narrow, L"pond", -1);
    EXPECT_STREQ("pond", narrow);

    char copy[8];
    std::memset(copy, 'x', sizeof(copy));
    DXUtil::CopyAnsiText(copy, "hello", 3);
    EXPECT_EQ(0, std::memcmp("helx", copy, 4)) << "no terminator when the source is that long";
    DXUtil::CopyAnsiText(copy, "hi", 6);
    EXPECT_EQ(0, std::memcmp("hi\0\0\0\0x", copy, 7)) << "the rest filled with zeros";
    DXUtil::CopyAnsiText(copy, "whole", -1);
    EXPECT_STREQ("whole", copy);
    DXUtil::CopyAnsiText(nullptr, "x", -1);
    EXPECT_EQ(E_FAIL, DXUtil::TraceResult("file.cpp", 12, E_FAIL, "message"));
}
}  // namespace
