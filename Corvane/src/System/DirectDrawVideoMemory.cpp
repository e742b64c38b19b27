#include "Engine/System/VideoMemory.h"

#include "Engine/Utils/ComRef.h"

#include <ddraw.h>

namespace
{
constexpr GUID kDirectDraw7Interface = {0x15e65ec0, 0x3b9c, 0x11d2, {0xb9, 0x2f, 0x00, 0x60, 0x97, 0x97, 0xea, 0x5b}};
constexpr uint32_t kUnknownMemory = 0xFFFFFFFFu;
}  // namespace

uint32_t GetDirectDrawVideoMemory()
{
    // Kept loaded: the figure may be asked again later in the run.
    const HMODULE ddraw = LoadLibraryA("DDRAW.DLL");
    if (ddraw == nullptr)
        return 0;
    using DirectDrawCreateExFunction = HRESULT(WINAPI*)(GUID*, void**, REFIID, IUnknown*);
    const auto create = reinterpret_cast<DirectDrawCreateExFunction>(
        reinterpret_cast<void*>(GetProcAddress(ddraw, "DirectDrawCreateEx")));
    if (create == nullptr)
        return 0;
    ComRef<IDirectDraw7> directDraw;
    if (FAILED(create(nullptr, reinterpret_cast<void**>(&directDraw), kDirectDraw7Interface, nullptr)) || !directDraw)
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
