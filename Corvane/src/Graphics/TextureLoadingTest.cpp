#include "Engine/Graphics/TextureLoading.h"

#include "TestDdsImages.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
uint32_t HeaderField(const void* data, uint32_t offset)
{
    uint32_t value;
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
    const SMipSkipCase cases[] = {
        {1024, 512, 1}, {1024, 256, 2}, {2048, 2, 10}, {1024, 1024, 0}, {1024, 300, 1},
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
        ASSERT_EQ(image.size() - c.uDroppedBytes, skipped.Data.uSize) << c.pWhat;
        EXPECT_EQ(c.uNewSize, HeaderField(skipped.Data.pData, 12)) << c.pWhat;
        EXPECT_EQ(c.uNewSize, HeaderField(skipped.Data.pData, 16)) << c.pWhat;
        EXPECT_EQ(c.uNewLevels, HeaderField(skipped.Data.pData, 28)) << c.pWhat;
        EXPECT_EQ(0, std::memcmp(image.data() + 32, static_cast<const char*>(skipped.Data.pData) + 32, 96))
            << c.pWhat << ": the rest of the header stays";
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
    const std::string cases[] = {argb, png, truncated, dxt.substr(0, 100)};
    for (const std::string& data : cases)
    {
        const SkippedDdsData skipped = SkipDdsMipLevels(data.data(), static_cast<uint32_t>(data.size()), 1);
        EXPECT_EQ(data.data(), skipped.Data.pData);
        EXPECT_EQ(data.size(), skipped.Data.uSize);
        EXPECT_TRUE(skipped.Storage.empty());
    }
    const SkippedDdsData none = SkipDdsMipLevels(dxt.data(), static_cast<uint32_t>(dxt.size()), 0);
    EXPECT_EQ(dxt.data(), none.Data.pData);
    const SkippedDdsData null = SkipDdsMipLevels(nullptr, 0, 1);
    EXPECT_EQ(nullptr, null.Data.pData);
}
}  // namespace
