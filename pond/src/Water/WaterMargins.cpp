#include "Water/WaterMargins.h"

#include "Engine/Tuning/TuningFields.h"

#include <algorithm>

namespace
{
struct STunedMargins
{
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

const TuningCount<STunedMargins> kTunedMarginKeys[] = {
    {"Water.Extents.Left", &STunedMargins::left, 0, 0xFFFF},
    {"Water.Extents.Top", &STunedMargins::top, 0, 0xFFFF},
    {"Water.Extents.Right", &STunedMargins::right, 0, 0xFFFF},
    {"Water.Extents.Bottom", &STunedMargins::bottom, 0, 0xFFFF},
};
}  // namespace

// Compared as a float: one beyond the range of int (or not a number) has no whole value to cut to.
uint16_t GridCount(float value)
{
    if (!(value > 0.0f))
        return 0;
    return static_cast<uint16_t>(std::min(value, 65535.0f));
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
