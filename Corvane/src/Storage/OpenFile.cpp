/*
 * Keeps an open file together with the storage that opened it, so the file always goes back
 * through that storage's Close. On top of this it builds a whole-file read that gives no value for
 * a missing file or a failed read, and an empty vector for an empty file.
 */
#include "Engine/Storage/OpenFile.h"

#include "Engine/Storage/MainStorage.h"

#include <utility>

namespace Storage
{
COpenFile::COpenFile(IStorage* storage, const char* name)
    : m_pStorage(storage), m_pFile(storage ? storage->Open(name) : nullptr)
{
}

COpenFile::COpenFile(COpenFile&& other) noexcept
    : m_pStorage(std::exchange(other.m_pStorage, nullptr)), m_pFile(std::exchange(other.m_pFile, nullptr))
{
}

COpenFile& COpenFile::operator=(COpenFile&& other) noexcept
{
    if (this != &other)
    {
        Close();
        m_pStorage = std::exchange(other.m_pStorage, nullptr);
        m_pFile = std::exchange(other.m_pFile, nullptr);
    }
    return *this;
}

void COpenFile::Close()
{
    // Exchanging first makes a second Close, or the destructor after it, do nothing.
    if (IStorageFile* const file = std::exchange(m_pFile, nullptr))
        m_pStorage->Close(file);
    m_pStorage = nullptr;
}

COpenFile OpenFromMainStorage(const char* name)
{
    return COpenFile(GetMainStorage(), name);
}

std::optional<std::vector<char>> ReadWholeFile(IStorage& storage, const char* name)
{
    const COpenFile file(&storage, name);
    if (!file)
        return std::nullopt;
    const int size = file->GetSize();
    // A size of zero or less gives an empty vector and skips Read.
    std::vector<char> bytes(size > 0 ? static_cast<size_t>(size) : 0);
    if (!bytes.empty() && !file->Read(bytes.data(), size))
        return std::nullopt;
    return bytes;
}

std::optional<std::vector<char>> ReadWholeFile(const char* name)
{
    IStorage* const storage = GetMainStorage();
    return storage ? ReadWholeFile(*storage, name) : std::nullopt;
}
}  // namespace Storage
