#include "SoundResource.h"

#include <windows.h>

// Finds a sound among the running program's RCDATA resources and returns a pointer into the loaded
// image with its byte size.
ESoundResource FindSoundResource(uint16_t resourceId, const std::string& name, SSoundResource& resource)
{
    // Cleared first, so any result but Found leaves a null pointer and a size of 0.
    resource = {};
    // With neither a number nor a name there is nothing to look up.
    if (resourceId == 0 && name.empty())
        return ESoundResource::Missing;
    const HMODULE module = GetModuleHandleA(nullptr);
    const char* const resourceName = resourceId != 0 ? MAKEINTRESOURCEA(resourceId) : name.c_str();
    const HRSRC info = FindResourceA(module, resourceName, RT_RCDATA);
    if (!info)
        return ESoundResource::Missing;
    const HGLOBAL handle = LoadResource(module, info);
    const void* bytes = handle ? LockResource(handle) : nullptr;
    if (!bytes)
        return ESoundResource::Unreadable;
    resource.pBytes = static_cast<const uint8_t*>(bytes);
    resource.uSize = SizeofResource(module, info);
    return ESoundResource::Found;
}
