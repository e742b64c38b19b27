#include "StorageText.h"

#include "Engine/Storage/Storage.h"

#include <algorithm>

bool ReadStorageText(Storage::IStorage& storage, const std::string& name, std::string& text)
{
    Storage::IStorageFile* const file = storage.Open(name.c_str());
    if (!file)
        return false;
    text.assign(static_cast<size_t>(std::max(0, file->GetSize())), '\0');
    const bool read = text.empty() || file->Read(text.data(), static_cast<int>(text.size())) != 0;
    storage.Close(file);
    return read;
}
