// A part's tuning as a table: each record names a key and the field of the part's settings it fills,
// so that the keys a part reads stand in one list beside the settings they fill.
#pragma once

#include "Engine/Tuning/TuningControl.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A value, or a list (every value the key holds), so that a table keeps its keys in their order
// whichever kind each is.
template <class Settings>
struct TuningField
{
    constexpr TuningField(const char* key, float Settings::*field) : pKey(key), pField(field) {}
    constexpr TuningField(const char* key, std::vector<float> Settings::*list) : pKey(key), pList(list) {}

    const char* pKey;
    float Settings::*pField = nullptr;
    std::vector<float> Settings::*pList = nullptr;
};

// A whole-number setting: the key's value cut toward zero and kept within its range.
template <class Settings>
struct TuningCount
{
    const char* pKey;
    int32_t Settings::*pField;
    int32_t min;
    int32_t max;
};

// The key's value as a whole number from min to max: cut toward zero; a value outside the range
// takes its nearer end, and one that is not a number the lower end, with a line that names the key.
int32_t TuningCountWithin(const char* key, float value, int32_t min, int32_t max);

// Reads the table's keys in its order (the order a missing key is created in).
template <class Settings, size_t N>
void ReadTuningFields(TuningControl& tuning, const TuningField<Settings> (&fields)[N], Settings& settings)
{
    for (const TuningField<Settings>& field : fields)
    {
        if (field.pList)
            settings.*field.pList = tuning.GetVector(field.pKey);
        else
            settings.*field.pField = tuning.ReadValue(field.pKey);
    }
}

template <class Settings, size_t N>
void ReadTuningFields(TuningControl& tuning, const TuningCount<Settings> (&fields)[N], Settings& settings)
{
    for (const TuningCount<Settings>& field : fields)
        settings.*field.pField = TuningCountWithin(field.pKey, tuning.ReadValue(field.pKey), field.min, field.max);
}
