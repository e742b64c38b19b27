// A whole file of a storage as text: opened, read from its start and closed again through the
// storage that opened it.
#pragma once

#include <string>

namespace Storage
{
class IStorage;
}

// False when the storage has no file of that name or cannot read it whole.
bool ReadStorageText(Storage::IStorage& storage, const std::string& name, std::string& text);
