// The internal-error lines of the effect code. They name the effect unit and a fixed line number
// for each check, so a log read next to older logs keeps meaning the same check.
#pragma once

#include "Engine/Utils/Log.h"

enum EEffectErrorLine : unsigned
{
    kEffectLineUnknownVariableType = 86,
};

inline void LogEffectError(EEffectErrorLine line)
{
    LogInternalError("Corvane\\include\\Engine\\Effect", line);
}
