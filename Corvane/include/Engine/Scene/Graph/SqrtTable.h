// The scene code's table square root: the exponent is halved and the mantissa read from a table of
// 65536 single-precision square-root mantissas, indexed by the lowest exponent bit and the top 15
// mantissa bits of the argument. Exact for even powers of two and 0; the table is built once,
// before its first reader. Meant for non-negative arguments.
#pragma once

#include <cstdint>

constexpr uint32_t kSqrtTableSize = 65536;

// Fills the table: entry i (below 32768) holds the mantissa of sqrt(2 (1 + i / 32768)), entry
// 32768 + i that of sqrt(1 + i / 32768).
void BuildSqrtTable(uint32_t* table);
// The process-wide table.
const uint32_t* GetSqrtTable();
float TableSqrt(float x);
