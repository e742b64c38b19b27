// Texts for the tables of hostile input: a piece many times over, an attribute list of any length,
// and a text as UTF-16, which some readers take and others do not.
//   Load("<Effect>" + RepeatText("<a>", 10000) + "</Effect>");
#pragma once

#include <string>

inline std::string RepeatText(const std::string& piece, int count)
{
    std::string text;
    text.reserve(piece.size() * static_cast<size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

// " a0=\"0\" a1=\"1\" ...", count attributes, for inside a start tag.
inline std::string ManyAttributes(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    return text;
}

// Little-endian with its byte-order mark; the text must be ASCII.
inline std::string Utf16Text(const std::string& text)
{
    std::string wide = "\xFF\xFE";
    for (const char c : text)
        wide += std::string(1, c) + '\0';
    return wide;
}
