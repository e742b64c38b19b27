// The first half of a storage name pattern: the pattern text turned into postfix order (operands
// before the operator that joins them) with explicit stacks, so that no depth of nesting can
// exhaust the call stack. CNamePattern builds its automaton from the result.
#pragma once

#include "Engine/Storage/NamePattern.h"

#include <bitset>
#include <cctype>
#include <vector>

namespace Storage
{
using ByteSet = std::bitset<256>;

// The bytes of "\w", between which "\b" finds no edge; -1 (no byte, before or after a name) is none.
inline bool IsWordByte(int byte)
{
    return byte >= 0 && (isalnum(byte) || byte == '_');
}

// The pattern in postfix order, from which the steps are built.
enum class EToken : unsigned char
{
    Bytes,
    Empty,
    AtStart,
    AtEnd,
    AtWordEdge,
    NotAtWordEdge,
    Concat,
    Alternate,
    Star,
    Plus,
    Optional,
};

struct TToken
{
    EToken kind;
    int bytes = -1;
};

// The tokens of the pattern; byte sets go to byteSets, which Bytes tokens index. Raises
// std::regex_error for what is no pattern of the grammar CNamePattern serves.
std::vector<TToken> ParseNamePattern(const char* pattern, ENameCase nameCase, std::vector<ByteSet>& byteSets);
}  // namespace Storage
