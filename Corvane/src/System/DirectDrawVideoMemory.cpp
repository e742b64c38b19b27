/*
 * Picks a video memory figure in bytes: the monitor's own value when it is known, otherwise the
 * total that DirectDraw reports, or 0 when DirectDraw cannot be created or queried.
 */
#include "Engine/System/VideoMemory.h"

#include "Engine/System/DirectDrawLoader.h"
#include "Engine/Utils/ComRef.h"

#include <ddraw.h>

namespace
{
// A monitor value equal to this, like a value of 0, sends ChooseVideoMemory to DirectDraw.
constexpr uint32_t kUnknownMemory = 0xFFFFFFFFu;
}  // namespace

uint32_t GetDirectDrawVideoMemory()
{
    ComRef<IDirectDraw7> directDraw;
    DirectDrawLoadStep failedStep;
    if (FAILED(CreateDefaultDirectDraw(&directDraw, &failedStep)))
        return 0;
    DDSCAPS2 caps = {};
    caps.dwCaps = DDSCAPS_VIDEOMEMORY;
    DWORD total = 0;
    DWORD free = 0;
    if (FAILED(directDraw->GetAvailableVidMem(&caps, &total, &free)))
        total = 0;
    return total;
}

uint32_t ChooseVideoMemory(uint32_t monitorMemory)
{
    if (monitorMemory != 0 && monitorMemory != kUnknownMemory)
        return monitorMemory;
    return GetDirectDrawVideoMemory();
}
