// A whole file of a storage as text, as Storage::ReadWholeFile reads it.
#pragma once

#include <string>

namespace Storage
{
class IStorage;
}

// False when the storage has no file of that name or cannot read it whole.
bool ReadStorageText(Storage::IStorage& storage, const std::string& name, std::string& text);
