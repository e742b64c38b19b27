// The engine's virtual file system: every loader asks a storage for a file by name and reads it
// through IStorageFile, so the same data can come from a disk folder, the program's resources or a
// pack file. A file goes back through Close of the storage that opened it, which destroys it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Storage
{
// The largest file a storage serves, since positions and sizes are int; a larger file is refused
// with a log line rather than read as its first bytes.
constexpr int64_t kLargestStorageFile = INT32_MAX;

class IStorageFile
{
public:
    // Positions and sizes are bytes from the start of the file.
    virtual int GetSize() = 0;
    // Copies count bytes from the current position and advances past what was copied; non-zero
    // only when all count bytes were copied.
    virtual int Read(void* buffer, int count) = 0;
    virtual int Tell() = 0;
    // Counted from the start of the file.
    virtual void Seek(int position) = 0;
    // The next count bytes as one block, without moving the position; valid until the next
    // GetData, ReleaseData or the file's Close. Null when the block cannot be given.
    virtual const void* GetData(int count) = 0;
    virtual void ReleaseData() = 0;
    virtual ~IStorageFile() = default;
};

class IStorage
{
public:
    // A new file positioned at 0, or null when this storage has no file of that name.
    virtual IStorageFile* Open(const char* name) = 0;
    // Destroys a file that this storage opened; null does nothing.
    virtual void Close(IStorageFile* file) = 0;
    // Appends the names that fully match the pattern (ECMAScript, case-insensitive; see
    // Engine/Storage/NamePattern.h) after what the vector holds; with a null vector only answers whether
    // there is something to find. An invalid pattern raises std::regex_error.
    virtual bool FindFiles(const char* pattern, std::vector<std::string>* names) = 0;
    // Seconds since 1970-01-01 00:00 UTC of the file's last change, 0 when unknown.
    virtual int64_t GetModificationTime(const char* name) { return 0; }
    virtual ~IStorage() = default;
};
}  // namespace Storage
