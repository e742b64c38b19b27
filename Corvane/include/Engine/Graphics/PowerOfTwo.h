// Power-of-two rounding of texture and render-target sizes. Computed through single-precision
// logarithms; exact for every size from 1 to 4096, and 0 gives 0.
#pragma once

#include <cstdint>

int32_t FloorPowerOfTwo(uint32_t x);
// The exponent is rounded half up: 1536 gives 2048, 1400 gives 1024.
int32_t NearestPowerOfTwo(uint32_t x);
bool IsPowerOfTwo(uint32_t x);
