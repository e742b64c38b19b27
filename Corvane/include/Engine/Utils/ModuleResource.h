// The bytes of one of the program's own resources, mapped for the life of the process.
#pragma once

#include <cstddef>

// name and type are resource names or MAKEINTRESOURCE numbers; false when the resource is missing
// or cannot be loaded.
bool FindModuleResource(const char* name, const char* type, const void*& data, size_t& size);
