/*
 * Writes text, number and GUID values through the DXUtil helpers on a scratch key under the
 * current user and reads them back. It reads missing names to get the defaults, and checks that
 * text read into a buffer always ends in a zero. The fixture makes the key before each test, then
 * closes and deletes it after.
 */
#include "Engine/Utils/Registry.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
class RegistryValues : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp ends the test if the key cannot be made.
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\CorvaneTests\\DXUtil", 0, nullptr, 0,
                                                 KEY_ALL_ACCESS, nullptr, &m_Key, nullptr));
    }
    void TearDown() override
    {
        RegCloseKey(m_Key);
        RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\CorvaneTests\\DXUtil");
    }
    HKEY m_Key = nullptr;
};

TEST_F(RegistryValues, RoundTripsAndDefaults)
{
    ASSERT_EQ(S_OK, DXUtil::WriteRegText(m_Key, "Text", "pond"));
    ASSERT_EQ(S_OK, DXUtil::WriteRegDword(m_Key, "Number", 42));
    const GUID guid = {0x12345678, 0x9abc, 0xdef0, {1, 2, 3, 4, 5, 6, 7, 8}};
    ASSERT_EQ(S_OK, DXUtil::WriteRegGuid(m_Key, "Guid", guid));

    char text[16];
    DWORD number = 0;
    GUID read = {};
    EXPECT_EQ(S_OK, DXUtil::ReadRegText(m_Key, "Text", text, sizeof(text), "none"));
    EXPECT_STREQ("pond", text);
    DXUtil::ReadRegDword(m_Key, "Number", &number, 7);
    EXPECT_EQ(42u, number);
    DXUtil::ReadRegGuid(m_Key, "Guid", &read, GUID{});
    EXPECT_TRUE(IsEqualGUID(guid, read));

    EXPECT_EQ(S_OK, DXUtil::ReadRegText(m_Key, "Missing", text, sizeof(text), "none"));
    EXPECT_STREQ("none", text);
    DXUtil::ReadRegDword(m_Key, "Missing", &number, 7);
    EXPECT_EQ(7u, number);
    DXUtil::ReadRegGuid(m_Key, "Missing", &read, guid);
    EXPECT_TRUE(IsEqualGUID(guid, read));
}

TEST_F(RegistryValues, TextIsAlwaysTerminated)
{
    // Stored without a terminating zero, as other writers leave it.
    RegSetValueExA(m_Key, "Bare", 0, REG_SZ, reinterpret_cast<const BYTE*>("abcdef"), 6);
    char text[16];
    std::memset(text, 'x', sizeof(text));
    DXUtil::ReadRegText(m_Key, "Bare", text, sizeof(text), "");
    EXPECT_STREQ("abcdef", text);
    char tight[6];
    // The 6 stored bytes fill the 6-byte buffer, so the last byte gives way to the zero, leaving
    // "abcde".
    DXUtil::ReadRegText(m_Key, "Bare", tight, sizeof(tight), "");
    EXPECT_EQ(0, tight[5]);
    char small[3];
    // The default is cut to bufferSize - 1 = 2 characters.
    DXUtil::ReadRegText(m_Key, "Missing", small, sizeof(small), "default");
    EXPECT_STREQ("de", small) << "a long default is cut to the buffer";
}
}  // namespace
