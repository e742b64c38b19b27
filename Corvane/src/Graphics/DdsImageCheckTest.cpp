// The check of a cube map's DDS file before D3DX reads it: D3DX fills whole faces of the side the
// header claims and walks every level it claims, whatever the file holds.
#include "Engine/Graphics/DdsImageCheck.h"

#include "LogCapture.h"
#include "ScopedCubeFile.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The unchanged cube passes with nothing logged; each case changes header words and expects
// exactly its one refusal. Cube faults are looked for before the size sum, so a side of 2147483647
// stops at the power-of-two check.
TEST(DdsImageCheck, ACubeFileMustHoldSixSquareFacesOfASideTheDeviceTakes)
{
    using Cube = CScopedCubeFile;
    // Below 16384, so that side is refused for its size even though it is a power of two.
    constexpr uint32_t kMaxSide = 8192;
    const struct
    {
        // Header words written over the good cube, which is 8 x 8 with six faces and one level of
        // 4-byte texels: 128 + 6 * 256 = 1664 bytes. Four levels need 128 + 6 * (256 + 64 + 16 +
        // 4) = 2168. Caps2 0xBE00 keeps five of the face bits.
        std::vector<Cube::SHeaderWord> changes;
        const char* line;
    } cases[] = {
        {{}, nullptr},
        {{{Cube::kWidthWord, 0x7FFFFFFF}, {Cube::kHeightWord, 0x7FFFFFFF}},
         "a cube side of 2147483647 is not a power of two\n"},
        {{{Cube::kWidthWord, 16384}, {Cube::kHeightWord, 16384}}, "a cube side of 16384 is more than the device's 8192\n"},
        {{{Cube::kWidthWord, 16}}, "its faces of 16 x 8 texels are not square\n"},
        {{{Cube::kCaps2Word, 0xBE00}}, "a cube needs six faces, its header has 5\n"},
        {{{Cube::kCaps2Word, 0}}, "a cube needs six faces, its header has 0\n"},
        {{{Cube::kFlagsWord, 0x2100F}, {Cube::kMipCountWord, 0xFFFFFFFF}},
         "its header claims 4294967295 mip levels, more than the 4 of a side of 8\n"},
        {{{Cube::kFlagsWord, 0x2100F}, {Cube::kMipCountWord, 1000000000}},
         "its header claims 1000000000 mip levels, more than the 4 of a side of 8\n"},
        {{{Cube::kFlagsWord, 0x2100F}, {Cube::kMipCountWord, 4}},
         "its 4 levels of 8 x 8 texels need 2168 bytes, the file holds 1664\n"},
        {{{Cube::kWidthWord, 16}, {Cube::kHeightWord, 16}},
         "its 1 levels of 16 x 16 texels need 6272 bytes, the file holds 1664\n"},
    };
    const CTestFolder folder("DdsCubeCheck");
    const std::string path = folder.GetPath() + "\\Sky.dds";
    for (const auto& c : cases)
    {
        const CScopedCubeFile cube(path, 0xFF336699, c.changes);
        const CLogCapture log;
        // The file is accepted exactly when no refusal line is expected.
        EXPECT_EQ(c.line == nullptr, AcceptDdsCubeFile(path, kMaxSide)) << (c.line ? c.line : "the good cube");
        if (c.line)
            EXPECT_EQ(1u, log.Count("DDS image " + path + " refused: " + c.line)) << log.Text();
        else
            EXPECT_EQ("", log.Text());
    }
}
