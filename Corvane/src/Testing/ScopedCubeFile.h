// A one-colour uncompressed cube (8 x 8 faces, no mip levels) written as a DDS file to the path,
// removed again at the end; a test of hostile headers changes words of the header.
//   const CScopedCubeFile glints("Specular.dds", 0xFF000000);
//   const CScopedCubeFile vast("Specular.dds", 0xFF000000, {{CScopedCubeFile::kWidthWord, 0x7FFFFFFF}});
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class CScopedCubeFile
{
public:
    // Words of the header by their index (the magic is word 0).
    static constexpr size_t kFlagsWord = 2;
    static constexpr size_t kHeightWord = 3;
    static constexpr size_t kWidthWord = 4;
    static constexpr size_t kMipCountWord = 7;
    static constexpr size_t kCaps2Word = 28;
    struct SHeaderWord
    {
        size_t uIndex;
        uint32_t uValue;
    };

    CScopedCubeFile(const std::string& path, uint32_t colour, const std::vector<SHeaderWord>& changes = {})
        : m_strPath(path)
    {
        constexpr uint32_t kSide = 8;
        // Size, flags (caps, height, width, pitch, pixel format), height, width, pitch, depth, mips.
        uint32_t header[32] = {0x20534444u, 124, 0x100F, kSide, kSide, kSide * 4};
        // The pixel format: size, RGB with alpha, no FourCC, 32 bits, the masks of A8R8G8B8.
        const uint32_t format[] = {32, 0x41, 0, 32, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u};
        std::copy(std::begin(format), std::end(format), header + 19);
        // Complex texture, a cube with all six faces.
        header[27] = 0x1008;
        header[28] = 0xFE00;
        for (const SHeaderWord& change : changes)
            header[change.uIndex] = change.uValue;
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(header), sizeof header);
        const std::vector<uint32_t> face(kSide * kSide, colour);
        for (int i = 0; i < 6; ++i)
            file.write(reinterpret_cast<const char*>(face.data()), std::streamsize(face.size() * sizeof(uint32_t)));
    }
    ~CScopedCubeFile() { DeleteFileA(m_strPath.c_str()); }
    CScopedCubeFile(const CScopedCubeFile&) = delete;
    CScopedCubeFile& operator=(const CScopedCubeFile&) = delete;

private:
    std::string m_strPath;
};
