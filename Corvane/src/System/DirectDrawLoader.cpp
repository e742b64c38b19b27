/*
 * Creates an IDirectDraw7 object for the default display device through DDRAW.DLL loaded at run
 * time, and on failure records in failedStep which step failed: loading the library, finding
 * DirectDrawCreateEx, or creating the object.
 */
#include "Engine/System/DirectDrawLoader.h"

#include <ddraw.h>

HRESULT CreateDefaultDirectDraw(IDirectDraw7** directDraw, DirectDrawLoadStep* failedStep)
{
    const HMODULE library = LoadLibraryA("DDRAW.DLL");
    if (!library)
    {
        *failedStep = DirectDrawLoadStep::Library;
        return E_FAIL;
    }
    using DirectDrawCreateExFunction = HRESULT(WINAPI*)(GUID*, void**, REFIID, IUnknown*);
    const auto create = reinterpret_cast<DirectDrawCreateExFunction>(
        reinterpret_cast<void*>(GetProcAddress(library, "DirectDrawCreateEx")));
    if (!create)
    {
        *failedStep = DirectDrawLoadStep::Function;
        return E_FAIL;
    }
    const HRESULT result = create(nullptr, reinterpret_cast<void**>(directDraw), IID_IDirectDraw7, nullptr);
    if (FAILED(result) || !*directDraw)
    {
        *failedStep = DirectDrawLoadStep::Object;
        // A success code with a null object still counts as a failure, returned as E_FAIL.
        return FAILED(result) ? result : E_FAIL;
    }
    return result;
}
