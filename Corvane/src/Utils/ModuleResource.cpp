/*
 * Finds a resource of the running executable by name and type; a failed step leaves data null,
 * size zero and returns false.
 */
#include "Engine/Utils/ModuleResource.h"

#include <windows.h>

bool FindModuleResource(const char* name, const char* type, const void*& data, size_t& size)
{
    HMODULE module = GetModuleHandleA(nullptr);
    HRSRC info = FindResourceA(module, name, type);
    HGLOBAL handle = info ? LoadResource(module, info) : nullptr;
    data = handle ? LockResource(handle) : nullptr;
    size = data ? SizeofResource(module, info) : 0;
    return data != nullptr;
}
