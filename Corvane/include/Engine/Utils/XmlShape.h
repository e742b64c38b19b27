// A linear look at the shape of an XML text before a parser reads it: TinyXML recurses once for
// every level of elements (a deep enough text overflows the stack) and checks each attribute
// against all before it on the same element (quadratic in their number). Readers of outside XML
// call it first and refuse the text with the reason it gives.
//
//   if (const char* reason = CheckXmlShape(text))
//       LogPrint(GlobalLog, "Can't load %s: %s\n", name, reason);
#pragma once

#include <string>

// Far above what any of the program's documents need.
constexpr int kMaxXmlDepth = 64;
constexpr int kMaxXmlAttributes = 256;

// Null when no element is nested more than kMaxXmlDepth deep and none has more than
// kMaxXmlAttributes attributes, else the reason in words. It judges shape only: the parser judges
// the rest.
const char* CheckXmlShape(const std::string& text);
