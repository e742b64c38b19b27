/*
 * Encodes bytes as standard Base64 text: each group of up to three bytes becomes four characters,
 * a short last group is padded with '=', and no line breaks are added.
 */
#include "Engine/Utils/Base64.h"

#include <cstdint>

namespace
{
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}  // namespace

std::string Base64Encode(const void* bytes, size_t length)
{
    const auto* const data = static_cast<const uint8_t*>(bytes);
    std::string text;
    // Rounds up to whole groups, so 4 bytes reserve (4 + 2) / 3 * 4 = 8 characters.
    text.reserve((length + 2) / 3 * 4);
    for (size_t at = 0; at < length; at += 3)
    {
        // Only the last group can be short, and its missing bytes count as zero in group.
        const size_t taken = length - at < 3 ? length - at : 3;
        uint32_t group = static_cast<uint32_t>(data[at]) << 16;
        if (taken > 1)
            group |= static_cast<uint32_t>(data[at + 1]) << 8;
        if (taken > 2)
            group |= data[at + 2];
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        // For "f", group is 0x660000, which gives 'Z' (25) and 'g' (32) followed by two '='.
        text += taken > 1 ? kAlphabet[(group >> 6) & 63] : '=';
        text += taken > 2 ? kAlphabet[group & 63] : '=';
    }
    return text;
}
