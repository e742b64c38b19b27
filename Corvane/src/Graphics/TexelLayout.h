// Bit layouts of the texel formats that the processor-side texture code understands, and the
// per-texel codec built on them. Each layout is its own constant so that loops written for one
// format (TexelLayout as a template argument) compile without a format test inside; they are inline,
// so that every file sees each at one address (the format table's records point at them).
#pragma once

#include <d3d9.h>

#include <cmath>
#include <cstdint>
#include <cstring>

struct TexelField
{
    uint32_t shift;
    uint32_t bits; // 0: the format has no such channel
    constexpr uint32_t Max() const { return bits ? (1u << bits) - 1u : 0u; }
};

// Channels in the order red, green, blue, alpha; bits counted from the least significant bit of the
// texel read as a little-endian word.
struct TexelLayout
{
    uint32_t bytes;
    TexelField channel[4];
};

inline constexpr TexelLayout kLayoutR8G8B8 = {3, {{16, 8}, {8, 8}, {0, 8}, {0, 0}}};
inline constexpr TexelLayout kLayoutA8R8G8B8 = {4, {{16, 8}, {8, 8}, {0, 8}, {24, 8}}};
inline constexpr TexelLayout kLayoutR5G6B5 = {2, {{11, 5}, {5, 6}, {0, 5}, {0, 0}}};
inline constexpr TexelLayout kLayoutA1R5G5B5 = {2, {{10, 5}, {5, 5}, {0, 5}, {15, 1}}};
inline constexpr TexelLayout kLayoutA4R4G4B4 = {2, {{8, 4}, {4, 4}, {0, 4}, {12, 4}}};
inline constexpr TexelLayout kLayoutA8R3G3B2 = {2, {{5, 3}, {2, 3}, {0, 2}, {8, 8}}};
inline constexpr TexelLayout kLayoutV8U8 = {2, {{0, 8}, {8, 8}, {0, 0}, {0, 0}}};
inline constexpr TexelLayout kLayoutL6V5U5 = {2, {{0, 5}, {5, 5}, {10, 6}, {0, 0}}};
// Read by the alpha processing only: X1R5G5B5 without its X bit, and A8 as alpha alone.
inline constexpr TexelLayout kLayoutX1R5G5B5 = {2, {{10, 5}, {5, 5}, {0, 5}, {0, 0}}};
inline constexpr TexelLayout kLayoutA8 = {1, {{0, 0}, {0, 0}, {0, 0}, {0, 8}}};

// The layout the texel code reads and writes for the format (the X bits of X formats as alpha), from
// the format table; null for a format it refuses.
const TexelLayout* FindTexelLayout(D3DFORMAT format);

inline uint32_t LoadTexelWord(const uint8_t* texel, uint32_t bytes)
{
    uint32_t word = 0;
    for (uint32_t i = 0; i < bytes; ++i)
        word |= uint32_t(texel[i]) << (8 * i);
    return word;
}

inline void StoreTexelWord(uint8_t* texel, uint32_t bytes, uint32_t word)
{
    for (uint32_t i = 0; i < bytes; ++i)
        texel[i] = uint8_t(word >> (8 * i));
}

// trunc(max x value) in single precision, kept to the field's low bits. Values far outside the
// integer range (and NaN) would make the conversion undefined, so they are pinned first.
inline uint32_t EncodeTexelField(float value, const TexelField& field)
{
    float scaled = float(field.Max()) * value;
    if (!(scaled == scaled))
        scaled = 0.0f;
    scaled = std::fmax(-2147483648.0f, std::fmin(scaled, 2147483520.0f));
    return uint32_t(int32_t(scaled)) & field.Max();
}

inline float DecodeTexelField(uint32_t word, const TexelField& field)
{
    if (!field.bits)
        return 0.0f;
    return float((word >> field.shift) & field.Max()) / float(field.Max());
}

inline void DecodeTexel(const TexelLayout& layout, const uint8_t* texel, float (&rgba)[4])
{
    const uint32_t word = LoadTexelWord(texel, layout.bytes);
    for (int c = 0; c < 4; ++c)
        rgba[c] = DecodeTexelField(word, layout.channel[c]);
}

inline void EncodeTexel(const TexelLayout& layout, uint8_t* texel, const float (&rgba)[4], uint32_t channelMask)
{
    uint32_t word = LoadTexelWord(texel, layout.bytes);
    for (int c = 0; c < 4; ++c)
    {
        const TexelField& field = layout.channel[c];
        if (!field.bits || !(channelMask & (1u << c)))
            continue;
        word = (word & ~(field.Max() << field.shift)) | (EncodeTexelField(rgba[c], field) << field.shift);
    }
    StoreTexelWord(texel, layout.bytes, word);
}
