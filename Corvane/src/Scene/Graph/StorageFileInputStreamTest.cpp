/*
 * Checks the block stream over an in-memory file: blocks of 10 MiB with a shorter tail, the byte
 * counts after BackUp and Skip, and how the stream ends when a read fails.
 */
#include "Engine/Scene/Graph/StorageFileInputStream.h"

#include "Engine/Storage/MemoryFile.h"

#include <gtest/gtest.h>

namespace
{
constexpr int kMiB = 1048576;

// A file of 25 MiB whose every byte tells its own position.
class StorageFileInputStreamTest : public ::testing::Test
{
protected:
    // m_Bytes is declared before m_File, so it is sized before m_File takes its data pointer.
    // Filling it afterwards changes what the file reads.
    StorageFileInputStreamTest() : m_Bytes(25 * kMiB), m_File(m_Bytes.data(), static_cast<int>(m_Bytes.size()))
    {
        // Byte i holds i mod 251, so the first byte of a block gives its start position modulo
        // 251.
        for (size_t i = 0; i < m_Bytes.size(); ++i)
            m_Bytes[i] = static_cast<unsigned char>(i % 251);
    }

    // The position in the file that a handed-out block starts at.
    static int StartOf(const void* data)
    {
        return *static_cast<const unsigned char*>(data);
    }

    std::vector<unsigned char> m_Bytes;
    Storage::CMemoryFile m_File;
};

// A file whose reads fail although its size promises bytes.
class CUnreadableFile : public Storage::CMemoryFile
{
public:
    CUnreadableFile() : CMemoryFile("", 100) {}
    // Read reports zero bytes every time, although the file's size of 100 says bytes remain.
    int Read(void*, int) override { return 0; }
};
}  // namespace

TEST_F(StorageFileInputStreamTest, HandsOutTheFileInBlocksOfTenMiB)
{
    StorageFileInputStream stream(&m_File);
    const void* data = nullptr;
    int size = 0;
    // 25 MiB comes out as blocks of 10, 10 and 5 MiB.
    for (const int expected : {10 * kMiB, 10 * kMiB, 5 * kMiB})
    {
        ASSERT_TRUE(stream.Next(&data, &size));
        EXPECT_EQ(expected, size);
    }
    EXPECT_EQ(25 * kMiB, stream.ByteCount());
    EXPECT_FALSE(stream.Next(&data, &size));
    EXPECT_EQ(25 * kMiB, stream.ByteCount());
}

TEST_F(StorageFileInputStreamTest, BackUpAndSkipMoveTheFile)
{
    StorageFileInputStream stream(&m_File);
    const void* data = nullptr;
    int size = 0;
    ASSERT_TRUE(stream.Next(&data, &size));
    stream.BackUp(100);
    EXPECT_EQ(10 * kMiB - 100, stream.ByteCount());
    ASSERT_TRUE(stream.Next(&data, &size));
    EXPECT_EQ(10 * kMiB, size);
    EXPECT_EQ((10 * kMiB - 100) % 251, StartOf(data));

    // After two blocks and a back-up of 100, the position is 20 MiB - 100, which leaves 5 MiB +
    // 100.
    const int remaining = 25 * kMiB - (20 * kMiB - 100);
    // Skipping exactly the rest is refused and leaves the count unchanged.
    EXPECT_FALSE(stream.Skip(remaining));
    EXPECT_EQ(20 * kMiB - 100, stream.ByteCount());
    EXPECT_TRUE(stream.Skip(7));
    EXPECT_EQ(20 * kMiB - 93, stream.ByteCount());
    ASSERT_TRUE(stream.Next(&data, &size));
    EXPECT_EQ(remaining - 7, size);
    EXPECT_EQ((20 * kMiB - 93) % 251, StartOf(data));
    // With nothing left, even a skip of zero fails.
    EXPECT_FALSE(stream.Skip(0));
}

TEST(StorageFileInputStream, AFileThatCannotBeReadEndsTheStream)
{
    CUnreadableFile file;
    StorageFileInputStream stream(&file);
    const void* data = nullptr;
    int size = 0;
    EXPECT_FALSE(stream.Next(&data, &size));
    EXPECT_EQ(0, stream.ByteCount());
}
