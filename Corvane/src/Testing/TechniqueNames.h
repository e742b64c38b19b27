// The effect tests name the techniques an effect kept, in order, to show which ones a load dropped.
#pragma once

#include "Engine/Effects/Effect.h"

#include <string>
#include <vector>

inline std::vector<std::string> TechniqueNames(const Effect& effect)
{
    std::vector<std::string> names;
    for (int i = 0; i < effect.GetTechniqueCount(); ++i)
        names.push_back(effect.GetTechnique(i)->GetName());
    return names;
}
