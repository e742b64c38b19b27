// The water grid's margins around what a camera sees, in grid points: narrow with low water, the
// tuned ones ("Water.Extents.*") once the caustic is set up, which draws over them, else (2, 3, 2, 3).
#pragma once

#include <cstdint>

class TuningControl;

struct SWaterMargins
{
    uint16_t left;
    uint16_t top;
    uint16_t right;
    uint16_t bottom;
};

SWaterMargins ChooseWaterMargins(bool low, bool causticReady, TuningControl& tuning);
// The most grid points a side may count: the grid's indices are 16 bits.
constexpr int32_t kMostGridPoints = 0xFFFF;
// A tuned number of grid points: cut toward zero and kept within 0 to kMostGridPoints, with a line
// that names the key when the value is outside.
uint16_t GridCount(const char* key, float value);
