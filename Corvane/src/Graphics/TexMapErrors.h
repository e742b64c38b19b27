// The internal-error lines of the texture map code. They name the texture map unit and a fixed
// line number for each check, so a log read next to older logs keeps meaning the same check.
#pragma once

#include "Engine/Utils/Log.h"

enum ETexMapErrorLine : unsigned
{
    kTexMapLineUnknownAlphaFormat = 482,
    kTexMapLineAlphaLevelLock = 540,
    kTexMapLineUnknownDiffuseFormat = 573,
    kTexMapLineUnknownCombinedAlphaFormat = 580,
    kTexMapLineDiffuseLevelLock = 694,
    kTexMapLineEnvironmentTexture = 1095,
    kTexMapLineEnvironmentFace = 1121,
};

inline void LogTexMapError(ETexMapErrorLine line)
{
    LogInternalError("Corvane\\src\\Graphics\\TexMap", line);
}
