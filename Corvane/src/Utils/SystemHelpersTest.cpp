/*
 * Tests the system helpers against fixed cases and against the running process: angle wrapping,
 * directory cutting, module paths checked against the process image name, file sizes including one
 * past 4 GiB, refused disk reads, and colour channel order.
 */
#include "Engine/Utils/SystemHelpers.h"

#include "LogCapture.h"
#include "TestFolder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

TEST(WrapAngle, BringsAnglesIntoOneTurn)
{
    // -1e-9 rounds up to 2 pi once added, so it comes out as 0. -20 leaves fmod's -1.1504435, and
    // one added turn gives 5.132741.
    const struct
    {
        float angle;
        float expected;
    } cases[] = {
        {-0.5f, 5.7831855f}, {7.0f, 0.7168145f}, {0.0f, 0.0f}, {6.2831855f, 0.0f}, {-1e-9f, 0.0f}, {-20.0f, 5.132741f},
    };
    for (const auto& c : cases)
    {
        const float wrapped = WrapAngle(c.angle);
        EXPECT_NEAR(c.expected, wrapped, 1e-5f) << c.angle;
        EXPECT_GE(wrapped, 0.0f) << c.angle;
        EXPECT_LT(wrapped, 6.2831855f) << c.angle;
    }
}

TEST(ModuleDirectory, KeepsTheTrailingBackslash)
{
    const struct
    {
        const char* path;
        const char* expected;
    } cases[] = {
        {"C:\\Apps\\saver.exe", "C:\\Apps\\"},
        {"C:\\saver.exe", "C:\\"},
        {"saver.exe", ""},
    };
    for (const auto& c : cases)
    {
        char buffer[MAX_PATH];
        strcpy(buffer, c.path);
        KeepDirectoryPart(buffer);
        EXPECT_STREQ(c.expected, buffer) << c.path;
    }

    // The process's image name, asked another way, is the program's path.
    char program[MAX_PATH] = {};
    DWORD programLength = MAX_PATH;
    ASSERT_TRUE(QueryFullProcessImageNameA(GetCurrentProcess(), 0, program, &programLength));
    EXPECT_EQ(std::string(program, programLength), GetModulePath());
    char folder[MAX_PATH];
    GetModuleDirectory(folder, sizeof(folder));
    const std::string folderText = folder;
    ASSERT_FALSE(folderText.empty());
    EXPECT_EQ('\\', folderText.back());
    // The folder must be a prefix of the program path, found at position 0.
    EXPECT_EQ(0u, std::string(program).find(folderText));
    EXPECT_EQ(folderText, GetModuleDirectory());

    // Four bytes hold three path characters plus the terminator before the cut at the last
    // backslash.
    char tiny[4];
    GetModuleDirectory(tiny, sizeof(tiny));
    EXPECT_LT(strlen(tiny), sizeof(tiny)) << "a short buffer stays terminated";
}

TEST(FileSizeByName, SizeAndExistence)
{
    const char name[] = "file-size-test.bin";
    FILE* file = fopen(name, "wb");
    ASSERT_NE(nullptr, file);
    fwrite("12345", 1, 5, file);
    fclose(file);

    bool exists = false;
    EXPECT_EQ(5, GetFileSizeByName(name, &exists));
    EXPECT_TRUE(exists);
    remove(name);
    EXPECT_EQ(0, GetFileSizeByName(name, &exists));
    EXPECT_FALSE(exists);
    EXPECT_EQ(0, GetFileSizeByName(name));
}

TEST(FileSizeByName, SizesPast4GiBAreWhole)
{
    const CTestFolder folder("FileSize64");
    // 0x100000000 + 666 is 4294967962, a size that needs more than 32 bits.
    const std::string path = folder.WriteSparseFile("large.bin", "", 0x100000000LL + 666);
    EXPECT_EQ(int64_t(0x100000000ll + 666), GetFileSizeByName(path.c_str()));

    std::vector<char> bytes;
    const CLogCapture log;
    // 1 << 20 is the 1048576 quoted in the refusal.
    EXPECT_FALSE(ReadDiskFile(path, 1 << 20, "Test data", bytes));
    EXPECT_TRUE(log.Contains("Test data refused: '" + path + "' holds 4294967962 bytes, more than the 1048576 it may"))
        << log.Text();
    // The size check refuses before the resize, so bytes stays empty.
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(ReadDiskFile(folder.GetPath() + "\\missing.bin", 1 << 20, "Test data", bytes));
    EXPECT_TRUE(log.Contains("Test data refused: '" + folder.GetPath() + "\\missing.bin' does not open"));

    // A limit equal to the file size is accepted; only a larger file is refused.
    const std::string small = folder.WriteFile("small.bin", std::string("ab\0c", 4));
    EXPECT_TRUE(ReadDiskFile(small, 4, "Test data", bytes));
    EXPECT_EQ(std::vector<char>({'a', 'b', '\0', 'c'}), bytes);
}

TEST(MakeColor, KeepsTheChannelOrder)
{
    const D3DCOLORVALUE color = MakeColor(0.1f, 0.2f, 0.3f, 1.0f);
    EXPECT_EQ(0.1f, color.r);
    EXPECT_EQ(0.2f, color.g);
    EXPECT_EQ(0.3f, color.b);
    EXPECT_EQ(1.0f, color.a);
}
