/*
 * Checks ComputeMipSkip against worked ratios and SkipDdsMipLevels against DDS images built by
 * MakeDdsImage. Header fields are read by raw offset: 12 for height, 16 for width, 20 for linear
 * size and 28 for level count, with level data from byte 128. A cut image must keep header bytes
 * 32 to 127 and the source bytes from the first kept level on. Refused input must come back as the
 * same pointer and size with no storage of its own.
 */
#include "Engine/Graphics/TextureLoading.h"

#include "TestDdsImages.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
uint32_t HeaderField(const void* data, uint32_t offset)
{
    uint32_t value;
    // memcpy reads the field whatever its alignment, in host byte order.
    std::memcpy(&value, static_cast<const uint8_t*>(data) + offset, 4);
    return value;
}

struct SMipSkipCase
{
    uint32_t uImageWidth;
    uint32_t uRequestedWidth;
    int32_t iExpected;
};

TEST(MipSkip, Log2OfTheReduction)
{
    // {1024, 300, 1} follows the integer ratio 3, and {0xFFFFFFFFu, 1, 31} shows the widest image
    // still gives 31.
    const SMipSkipCase cases[] = {
        {1024, 512, 1}, {1024, 256, 2}, {2048, 2, 10}, {1024, 1024, 0}, {1024, 300, 1},
        {128, 1, 7}, {2048, 1, 11}, {16384, 1, 14}, {524288, 1, 19}, {0x80000000u, 1, 31}, {0xFFFFFFFFu, 1, 31},
        {512, 1024, 0},  // a larger request drops nothing
        {0, 512, 0},     // no width in the message
        {1024, 0, 0},    // a modifier that asks for nothing
    };
    for (const SMipSkipCase& c : cases)
        EXPECT_EQ(c.iExpected, ComputeMipSkip(c.uImageWidth, c.uRequestedWidth))
            << c.uImageWidth << " to " << c.uRequestedWidth;
}

struct SDdsSkipCase
{
    const char* pWhat;
    EDdsKind Kind;
    uint32_t uSize;
    uint32_t uLevels;
    int32_t iSkip;
    uint32_t uDroppedBytes;
    uint32_t uNewSize;
    uint32_t uNewLevels;
};

TEST(DdsMipSkip, DropsTheTopLevelsOfDxtData)
{
    // Dropped bytes follow 4x4 blocks: a 1024x1024 DXT5 top level is 256*256*16 = 1048576 and its
    // 512 level 262144; 16x16 DXT1 drops 128 and 32 and keeps only 4x4; 4x4 DXT5 levels of 4x4 and
    // 2x2 each take one 16-byte block.
    const SDdsSkipCase cases[] = {
        {"DXT5 halved", EDdsKind::Dxt5, 1024, 11, 1, 1048576, 512, 10},
        {"DXT1 halved", EDdsKind::Dxt1, 1024, 11, 1, 524288, 512, 10},
        {"DXT5 quartered", EDdsKind::Dxt5, 1024, 11, 2, 1048576 + 262144, 256, 9},
        {"stops at the last level", EDdsKind::Dxt1, 16, 3, 5, 128 + 32, 4, 1},
        {"small levels count whole blocks", EDdsKind::Dxt5, 4, 3, 2, 16 + 16, 1, 1},
    };
    for (const SDdsSkipCase& c : cases)
    {
        const std::string image = MakeDdsImage(c.Kind, c.uSize, c.uSize, c.uLevels);
        const SkippedDdsData skipped =
            SkipDdsMipLevels(image.data(), static_cast<uint32_t>(image.size()), c.iSkip);
        // Asserted first because the comparisons below read as many bytes as the new size gives.
        ASSERT_EQ(image.size() - c.uDroppedBytes, skipped.Data.uSize) << c.pWhat;
        // The images are square, so height and width both equal uNewSize.
        EXPECT_EQ(c.uNewSize, HeaderField(skipped.Data.pData, 12)) << c.pWhat;
        EXPECT_EQ(c.uNewSize, HeaderField(skipped.Data.pData, 16)) << c.pWhat;
        EXPECT_EQ(c.uNewLevels, HeaderField(skipped.Data.pData, 28)) << c.pWhat;
        EXPECT_EQ(0, std::memcmp(image.data() + 32, static_cast<const char*>(skipped.Data.pData) + 32, 96))
            << c.pWhat << ": the rest of the header stays";
        // The kept levels must equal the source's bytes from the first kept level, moved up by the
        // dropped amount.
        EXPECT_EQ(0, std::memcmp(image.data() + 128 + c.uDroppedBytes,
                                 static_cast<const char*>(skipped.Data.pData) + 128, skipped.Data.uSize - 128))
            << c.pWhat;
    }
}

TEST(DdsMipSkip, LeavesOtherDataUnchanged)
{
    const std::string argb = MakeDdsImage(EDdsKind::Argb, 64, 64, 7);
    const std::string dxt = MakeDdsImage(EDdsKind::Dxt5, 64, 64, 7);
    const std::string png = "\x89PNG\r\n\x1a\n" + std::string(200, '\0');
    // A header that promises more levels than the file holds.
    const std::string truncated = dxt.substr(0, 128 + 1000);
    // The last case is shorter than a 128-byte header.
    const std::string cases[] = {argb, png, truncated, dxt.substr(0, 100)};
    for (const std::string& data : cases)
    {
        const SkippedDdsData skipped = SkipDdsMipLevels(data.data(), static_cast<uint32_t>(data.size()), 1);
        // Refusal hands back the caller's pointer itself, not a copy.
        EXPECT_EQ(data.data(), skipped.Data.pData);
        EXPECT_EQ(data.size(), skipped.Data.uSize);
        EXPECT_TRUE(skipped.Storage.empty());
    }
    const SkippedDdsData none = SkipDdsMipLevels(dxt.data(), static_cast<uint32_t>(dxt.size()), 0);
    EXPECT_EQ(dxt.data(), none.Data.pData);
    // A null pointer with size 0 is also returned as given.
    const SkippedDdsData null = SkipDdsMipLevels(nullptr, 0, 1);
    EXPECT_EQ(nullptr, null.Data.pData);
}

std::string WithField(std::string image, uint32_t offset, uint32_t value)
{
    // image is taken by value, so each case edits its own copy of the base image.
    image.replace(offset, sizeof value, reinterpret_cast<const char*>(&value), sizeof value);
    return image;
}

// Headers that do not describe the file, or describe what cannot be cut as a plain chain of DXT
// levels: the data reach D3DX as they are.
TEST(DdsMipSkip, DoubtfulHeadersLeaveTheDataUnchanged)
{
    const std::string dxt = MakeDdsImage(EDdsKind::Dxt1, 64, 64, 7);
    const uint32_t flags = HeaderField(dxt.data(), 8);
    const uint32_t fourCcFlagClear = 0x40;
    const struct
    {
        const char* what;
        std::string data;
    } cases[] = {
        {"sides of 0xFFFFFFFF", WithField(WithField(dxt, 12, 0xFFFFFFFFu), 16, 0xFFFFFFFFu)},
        {"a side of 0", WithField(dxt, 16, 0)},
        {"a DXT code with the FourCC flag clear", WithField(dxt, 80, fourCcFlagClear)},
        {"a cube map", WithField(dxt, 112, 0xFE00)},
        {"a volume", WithField(WithField(dxt, 8, flags | 0x800000), 112, 0x200000)},
        {"no level count flag", WithField(dxt, 8, flags & ~0x20000u)},
        {"one level", WithField(dxt, 28, 1)},
        {"more levels than the sides have", WithField(dxt, 28, 8)},
        {"a header size other than 124", WithField(dxt, 4, 120)},
        {"a pixel format size other than 32", WithField(dxt, 76, 0)},
        {"a level count past the file", WithField(MakeDdsImage(EDdsKind::Dxt1, 64, 64, 6), 28, 7)},
        {"a DXT6 code", WithField(dxt, 84, 0x36545844)},
    };
    for (const auto& c : cases)
    {
        // A skip of 3 would cut the image if any of these headers were accepted.
        const SkippedDdsData skipped = SkipDdsMipLevels(c.data.data(), static_cast<uint32_t>(c.data.size()), 3);
        EXPECT_EQ(c.data.data(), skipped.Data.pData) << c.what;
        EXPECT_EQ(c.data.size(), skipped.Data.uSize) << c.what;
    }
}

TEST(DdsMipSkip, SidesStopAtOne)
{
    // Height stays 1 at every level while width halves; the 1024x1 DXT1 top level takes 256 blocks
    // of 8 bytes.
    const std::string image = MakeDdsImage(EDdsKind::Dxt1, 1024, 1, 11);
    const SkippedDdsData skipped = SkipDdsMipLevels(image.data(), static_cast<uint32_t>(image.size()), 1);
    ASSERT_EQ(image.size() - GetDdsLevelSize(EDdsKind::Dxt1, 1024, 1), skipped.Data.uSize);
    EXPECT_EQ(1u, HeaderField(skipped.Data.pData, 12));
    EXPECT_EQ(512u, HeaderField(skipped.Data.pData, 16));
    EXPECT_EQ(10u, HeaderField(skipped.Data.pData, 28));
    // The linear-size field must be rewritten for the new 512x1 top level.
    EXPECT_EQ(GetDdsLevelSize(EDdsKind::Dxt1, 512, 1), HeaderField(skipped.Data.pData, 20));
}
}  // namespace
