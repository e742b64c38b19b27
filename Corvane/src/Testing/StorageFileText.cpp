/*
 * Sizes the buffer from GetSize and rewinds first, so the read starts at byte 0 wherever earlier
 * reads left the file.
 */
#include "StorageFileText.h"

std::string ReadWholeStorageFile(Storage::IStorageFile& file)
{
    std::string bytes(static_cast<size_t>(file.GetSize()), '\0');
    file.Seek(0);
    file.Read(bytes.data(), static_cast<int>(bytes.size()));
    return bytes;
}
