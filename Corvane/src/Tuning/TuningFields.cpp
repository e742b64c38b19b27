#include "Engine/Tuning/TuningFields.h"

#include "Tuning/TuningInternal.h"

#include "Engine/Utils/Log.h"

#include <cmath>
#include <string>

int32_t TuningCountWithin(const char* key, float value, int32_t min, int32_t max)
{
    // Compared before the conversion: a float beyond the range of int32_t has no whole value.
    const double cut = std::trunc(static_cast<double>(value));
    if (cut >= min && cut <= max)
        return static_cast<int32_t>(cut);
    const int32_t kept = cut > max ? max : min;
    const std::string shown = std::isnan(value) ? "nan" : FormatTuningNumber(value);
    LogPrint(GlobalLog, "Warning: %s: the value %s is outside %i to %i and becomes %i\n", key, shown.c_str(), min, max,
             kept);
    return kept;
}
