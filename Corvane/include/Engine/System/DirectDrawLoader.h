// The DirectDraw 7 object of the default display driver, made through DDRAW.DLL loaded at run time:
// the programs do not link against DirectDraw. The library stays loaded for the life of the process.
#pragma once

#include <windows.h>

struct IDirectDraw7;

// The step that failed, so that each caller can say it in its own words.
enum class DirectDrawLoadStep
{
    Library,
    Function,
    Object,
};

HRESULT CreateDefaultDirectDraw(IDirectDraw7** directDraw, DirectDrawLoadStep* failedStep);
