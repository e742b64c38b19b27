/*
 * Picks the water grid's four margins in grid points. Low water wins with 2 on each side, no
 * caustic gives (2, 3, 2, 3), and otherwise the tuned "Water.Extents.*" values are read through a
 * key table. GridCount turns a tuned float into a count within 0 to kMostGridPoints.
 */
#include "Water/WaterMargins.h"

#include "Engine/Tuning/TuningFields.h"

namespace
{
struct STunedMargins
{
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// The upper bound, 0xFFFF, is also the largest uint16_t, which the casts in ChooseWaterMargins
// depend on.
const TuningCount<STunedMargins> kTunedMarginKeys[] = {
    {"Water.Extents.Left", &STunedMargins::left, 0, kMostGridPoints},
    {"Water.Extents.Top", &STunedMargins::top, 0, kMostGridPoints},
    {"Water.Extents.Right", &STunedMargins::right, 0, kMostGridPoints},
    {"Water.Extents.Bottom", &STunedMargins::bottom, 0, kMostGridPoints},
};
}  // namespace

uint16_t GridCount(const char* key, float value)
{
    return static_cast<uint16_t>(TuningCountWithin(key, value, 0, kMostGridPoints));
}

SWaterMargins ChooseWaterMargins(bool low, bool causticReady, TuningControl& tuning)
{
    if (low)
        return {2, 2, 2, 2};
    if (!causticReady)
        return {2, 3, 2, 3};
    STunedMargins tuned{};
    ReadTuningFields(tuning, kTunedMarginKeys, tuned);
    return {static_cast<uint16_t>(tuned.left), static_cast<uint16_t>(tuned.top), static_cast<uint16_t>(tuned.right),
            static_cast<uint16_t>(tuned.bottom)};
}
