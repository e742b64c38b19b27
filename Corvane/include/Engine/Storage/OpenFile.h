// A file open from a storage for as long as its holder lives: COpenFile closes it through the
// storage that opened it on every way out. ReadWholeFile is the one "open from a storage (the main
// one unless named), read, close" of the loaders that want the bytes as a copy.
//   Storage::COpenFile file = Storage::OpenFromMainStorage("Pondwick.SSS");
//   if (file) Parse(file.Get());
#pragma once

#include "Engine/Storage/Storage.h"

#include <optional>
#include <vector>

namespace Storage
{
class COpenFile
{
public:
    COpenFile() = default;
    // Opens the name through the storage; empty when the storage is null or has no such file.
    COpenFile(IStorage* storage, const char* name);
    COpenFile(const COpenFile&) = delete;
    COpenFile& operator=(const COpenFile&) = delete;
    COpenFile(COpenFile&& other) noexcept;
    COpenFile& operator=(COpenFile&& other) noexcept;
    ~COpenFile() { Close(); }

    // Closes the file through its storage now; the holder is then empty.
    void Close();

    IStorageFile* Get() const { return m_pFile; }
    IStorageFile* operator->() const { return m_pFile; }
    explicit operator bool() const { return m_pFile != nullptr; }

private:
    IStorage* m_pStorage = nullptr;
    IStorageFile* m_pFile = nullptr;
};

// Opens the name through the main storage; empty when no member has it.
COpenFile OpenFromMainStorage(const char* name);

// Every byte of the storage's file of that name (none for an empty file); nothing when the storage
// does not have the name or the file cannot be read to its end. Without a storage: the main one.
std::optional<std::vector<char>> ReadWholeFile(IStorage& storage, const char* name);
std::optional<std::vector<char>> ReadWholeFile(const char* name);
}  // namespace Storage
