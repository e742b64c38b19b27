// The error lines of the shadow renderer: "Error in Shadows, line N" with a fixed number per check,
// so that a line keeps meaning the same failure in every log. Each one leaves the pond unshadowed.
#pragma once

#include "Engine/Utils/Log.h"

enum EShadowErrorLine : unsigned
{
    // A caster's target could not be made at either size.
    kShadowLineCasterTarget = 351,
    // Init could not read render target 0.
    kShadowLineInitRenderTarget = 758,
    // A mask could not be made at either size.
    kShadowLineMaskTarget = 824,
    // The preview could not read render target 0.
    kShadowLinePreviewRenderTarget = 1012,
};

inline void LogShadowError(EShadowErrorLine line)
{
    LogInternalError("Shadows", line);
}
