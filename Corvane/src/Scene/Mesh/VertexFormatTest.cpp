#include "Engine/Scene/Mesh/VertexFormat.h"

#include <gtest/gtest.h>

TEST(VertexFormat, SizesOfFormatCodes)
{
    const struct
    {
        uint32_t fvf;
        uint32_t size;
    } cases[] = {
        {0x112, 32},           // position, normal, one set
        {0x212, 40},           // position, normal, two sets
        {0x111C, 48},          // three blend weights and four blend indices, normal, one set
        {0x800C, 28},          // the last weight as a colour instead
        {0x00C, 28},           // four float weights
        {0x006, 16},           // one weight
        {0x142, 24},           // position, colour, one set
        {0x1C4, 32},           // transformed position, two colours, one set
        {0x4002, 16},          // position with w
        {0x022, 16},           // position and point size
        {0x112 | 1 << 16, 36}, // a set of three coordinates
        {0x212 | 3 << 18, 36}, // a second set of one coordinate
        {0x000, 0},
        {0x1112, 0},           // packed last weight without weights
        {0x900C, 0},           // two kinds of packed last weight
        {0x2002, 0},           // a reserved bit
        {0x4004, 0},           // no position kind
        {0x902, 0},            // nine sets
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.size, VertexFormat::GetVertexSize(c.fvf)) << std::hex << c.fvf;
}

TEST(VertexFormat, SkinnedLayoutPacksTheBlendIndices)
{
    using VertexFormat::EElementKind;
    std::vector<VertexFormat::TElement> layout;
    ASSERT_TRUE(VertexFormat::GetLayout(0x111C, layout));
    ASSERT_EQ(4u, layout.size());
    EXPECT_EQ(EElementKind::Float, layout[0].kind);
    EXPECT_EQ(6u, layout[0].count);
    EXPECT_EQ(EElementKind::UByte4, layout[1].kind);
    EXPECT_EQ(3u, layout[2].count);
    EXPECT_EQ(2u, layout[3].count);
    EXPECT_FALSE(VertexFormat::GetLayout(0x2002, layout));
    EXPECT_TRUE(layout.empty());
}
