// A technique's named variables: each name holds the shared variable that the technique's passes
// read and the names of the tuning parameters that may drive its four components (empty when none).
#pragma once

#include "Engine/Effects/EffectVariable.h"

#include <array>
#include <string>
#include <unordered_map>

struct TechniqueVariableEntry
{
    EffectVariablePtr pVariable;
    // ParamX, ParamY, ParamZ and ParamW, in component order.
    std::array<std::string, 4> ParamNames;
};

using EffectVariableTable = std::unordered_map<std::string, TechniqueVariableEntry>;
