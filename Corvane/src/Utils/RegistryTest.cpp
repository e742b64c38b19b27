/*
 * Exercises the registry helpers against a scratch key under the current user, which the fixture
 * deletes before and after each case. Raw writes and size queries call the system directly. That
 * lets a test plant values of any type or bytes and see exactly what a helper stored. The cases
 * cover round trips, a read cut at an embedded zero, failed reads that keep their destination, and
 * deletion.
 */
#include "Engine/Utils/Registry.h"

#include <gtest/gtest.h>

namespace
{
const char kTestKey[] = "Software\\PondwickTests\\Registry";

// Each case starts from an empty test key and leaves nothing behind.
class RegistryTest : public ::testing::Test
{
protected:
    RegistryTest() { DeleteTestKey(); }
    ~RegistryTest() override { DeleteTestKey(); }

    // Deleting the parent tree removes the test key with all its values; the result is ignored, so
    // an absent tree is fine.
    static void DeleteTestKey() { RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\PondwickTests"); }

    static void WriteRaw(const char* name, DWORD type, const void* data, DWORD size)
    {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, kTestKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                                 &key, nullptr));
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size));
        RegCloseKey(key);
    }

    static DWORD StoredSize(const char* name)
    {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kTestKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return 0xFFFF;
        DWORD size = 0xFFFF;
        RegQueryValueExA(key, name, nullptr, nullptr, nullptr, &size);
        RegCloseKey(key);
        return size;
    }
};
}  // namespace

TEST_F(RegistryTest, StringRoundTrip)
{
    // The empty case reads back "old": nothing is stored for it, so the read succeeds without
    // assigning.
    const struct
    {
        const char* text;
        const char* readBack;
    } cases[] = {
        {"3: de", "3: de"},
        {"C:\\Music\\a.ogg\nC:\\Music\\b.ogg\n", "C:\\Music\\a.ogg\nC:\\Music\\b.ogg\n"},
        {"", "old"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(S_OK, RegistryWriteString(HKEY_CURRENT_USER, kTestKey, "Value", c.text, true)) << c.text;
        std::string value = "old";
        EXPECT_EQ(S_OK, RegistryReadString(HKEY_CURRENT_USER, kTestKey, "Value", value, true)) << c.text;
        EXPECT_EQ(c.readBack, value);
    }
    EXPECT_EQ(0u, StoredSize("Value")) << "an empty text is stored with no data";
}

TEST_F(RegistryTest, StringReadStopsAtTheFirstZero)
{
    const char data[] = {'a', 'b', '\0', 'c', 'd'};
    // Written straight as REG_SZ, so any trimming seen on the read comes from the helper's
    // zero-bounded copy.
    WriteRaw("Zero", REG_SZ, data, sizeof(data));
    std::string value;
    EXPECT_EQ(S_OK, RegistryReadString(HKEY_CURRENT_USER, kTestKey, "Zero", value, false));
    EXPECT_EQ("ab", value);
}

TEST_F(RegistryTest, FailedReadsKeepTheDestination)
{
    const DWORD number = 42;
    WriteRaw("Number", REG_DWORD, &number, sizeof(number));
    // Three bytes, so the stored "12" keeps its terminating zero.
    WriteRaw("Text", REG_SZ, "12", 3);
    // Each of these fails the string read: a value of the wrong type, a missing value, and a
    // missing key.
    const struct
    {
        const char* key;
        const char* value;
    } cases[] = {
        {kTestKey, "Number"},
        {kTestKey, "Missing"},
        {"Software\\PondwickTests\\NoSuchKey", "Text"},
    };
    for (const auto& c : cases)
    {
        std::string text = "kept";
        EXPECT_EQ(E_FAIL, RegistryReadString(HKEY_CURRENT_USER, c.key, c.value, text, true)) << c.value;
        EXPECT_EQ("kept", text);
    }
    uint32_t dword = 7;
    // The DWORD read fails on a REG_SZ value and on a missing value alike, and dword keeps 7 until
    // the good read.
    EXPECT_EQ(E_FAIL, RegistryReadDword(HKEY_CURRENT_USER, kTestKey, "Text", dword, true));
    EXPECT_EQ(E_FAIL, RegistryReadDword(HKEY_CURRENT_USER, kTestKey, "Missing", dword, true));
    EXPECT_EQ(7u, dword);
    EXPECT_EQ(S_OK, RegistryReadDword(HKEY_CURRENT_USER, kTestKey, "Number", dword, true));
    EXPECT_EQ(42u, dword);
}

TEST_F(RegistryTest, DeleteValue)
{
    ASSERT_EQ(S_OK, RegistryWriteString(HKEY_CURRENT_USER, kTestKey, "Gone", "x", false));
    EXPECT_EQ(S_OK, RegistryDeleteValue(HKEY_CURRENT_USER, kTestKey, "Gone", false));
    std::string value;
    EXPECT_EQ(E_FAIL, RegistryReadString(HKEY_CURRENT_USER, kTestKey, "Gone", value, false));
    // A second delete fails because the value is gone; the missing key fails earlier, at the open.
    EXPECT_EQ(E_FAIL, RegistryDeleteValue(HKEY_CURRENT_USER, kTestKey, "Gone", false));
    EXPECT_EQ(E_FAIL, RegistryDeleteValue(HKEY_CURRENT_USER, "Software\\PondwickTests\\NoSuchKey", "Gone", false));
}

TEST(Wow64, A64BitProcessIsNotUnderWow64)
{
    EXPECT_FALSE(IsWow64());
}
