/*
 * Copies a storage file's bytes whole into text; on a failed read the text is left untouched.
 */
#include "StorageText.h"

#include "Engine/Storage/OpenFile.h"

bool ReadStorageText(Storage::IStorage& storage, const std::string& name, std::string& text)
{
    const std::optional<std::vector<char>> bytes = Storage::ReadWholeFile(storage, name.c_str());
    if (!bytes)
        return false;
    text.assign(bytes->begin(), bytes->end());
    return true;
}
