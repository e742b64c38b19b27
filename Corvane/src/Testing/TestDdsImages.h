// DDS image files written by tests: DXT1, DXT5 or A8R8G8B8 data with a chain of levels, each level
// one colour from a fixed table, so a test can tell which level a texture starts at.
#pragma once

#include <cstdint>
#include <string>

enum class EDdsKind
{
    Dxt1,
    Dxt5,
    Argb,
};

// The colour of each level, as R5G6B5 (the colour of a DXT block) and as A8R8G8B8.
uint16_t GetDdsLevelColor565(uint32_t level);
uint32_t GetDdsLevelColor(uint32_t level);

// The whole file: header, then the levels from the largest down.
std::string MakeDdsImage(EDdsKind kind, uint32_t width, uint32_t height, uint32_t levels);
// Bytes of one level.
uint32_t GetDdsLevelSize(EDdsKind kind, uint32_t width, uint32_t height);
