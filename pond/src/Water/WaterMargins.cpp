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
    {"Water.Extents.Left", &STunedMargins::left},
    {"Water.Extents.Top", &STunedMargins::top},
    {"Water.Extents.Right", &STunedMargins::right},
    {"Water.Extents.Bottom", &STunedMargins::bottom},
};
}  // namespace

uint16_t GridCount(int32_t value)
{
    return static_cast<uint16_t>(std::clamp(value, 0, 0xFFFF));
}

uint16_t GridCount(float value)
{
    return GridCount(static_cast<int32_t>(value));
}

SWaterMargins ChooseWaterMargins(bool low, bool causticReady, TuningControl& tuning)
{
    if (low)
        return {2, 2, 2, 2};
    if (!causticReady)
        return {2, 3, 2, 3};
    STunedMargins tuned{};
    ReadTuningFields(tuning, kTunedMarginKeys, tuned);
    return {GridCount(tuned.left), GridCount(tuned.top), GridCount(tuned.right), GridCount(tuned.bottom)};
}
