// The internal-error lines of the fish code: "Error in Fish, line N" with a fixed number per check,
// so that a line keeps meaning the same check in every log. Each check logs and then carries on
// with the fall-back its caller names.
#pragma once

#include "Engine/Utils/Log.h"

enum EFishErrorLine : unsigned
{
    kFishLineMarksOnEmptyPath = 211,
    kFishLineProbabilityCount = 312,
    kFishLineNegativeProbability = 321,
    kFishLineProbabilitySum = 332,
    kFishLineElapsedGoalOutside = 520,
    kFishLineWalkGoalOutside = 535,
    kFishLineStageLengthGoalOutside = 548,
    kFishLineNegativeElapsed = 756,
    kFishLineNegativeGoalIndex = 898,
    kFishLineAdvanceWhenFinished = 968,
    kFishLineStayLengthWithoutGoals = 1011,
    kFishLineSurfacingWithoutGoals = 1033,
    kFishLineFractionWithoutGoals = 1053,
    kFishLineStageWithoutGoals = 1079,
    kFishLineUnknownGoalType = 1952,
};

inline void LogFishError(EFishErrorLine line)
{
    LogInternalError("Fish", line);
}
