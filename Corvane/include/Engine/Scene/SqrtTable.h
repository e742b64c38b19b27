// A square root read from a table: the exponent is halved and the mantissa looked up by the lowest
// exponent bit and the 15 highest mantissa bits, so it costs a shift and a load. Exact for even
// powers of two (4 gives 2, 0.25 gives 0.5) and close to the true root elsewhere; defined for 0
// and positive finite values.
#pragma once

#include <array>
#include <cstdint>

constexpr uint32_t kSqrtTableSize = 65536;
using SqrtTable = std::array<uint32_t, kSqrtTableSize>;

// Entry i (i < 32768) holds the mantissa bits of sqrt(2 (1 + i / 32768)), entry 32768 + i those of
// sqrt(1 + i / 32768).
SqrtTable BuildSqrtTable();
// The process-wide table, built before its first reader reads it and never written afterwards.
const SqrtTable& GetSqrtTable();
float TableSqrt(float x);
