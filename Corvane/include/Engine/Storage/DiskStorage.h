// A storage over one disk folder: names are joined to the root folder as plain text, so a name may
// hold sub-folders. The scene mounts its texture folder and the tangent cache folder this way.
#pragma once

#include "Engine/Storage/Storage.h"

#include <cstdio>

namespace Storage
{
class CDiskFile : public IStorageFile
{
public:
    explicit CDiskFile(FILE* stream) : m_pStream(stream) {}
    CDiskFile(const CDiskFile&) = delete;
    CDiskFile& operator=(const CDiskFile&) = delete;
    ~CDiskFile() override;

    int GetSize() override;
    int Read(void* buffer, int count) override;
    int Tell() override;
    void Seek(int position) override;
    const void* GetData(int count) override;
    void ReleaseData() override;

private:
    FILE* m_pStream;
    void* m_pData = nullptr;
};

class CDiskStorage : public IStorage
{
public:
    CDiskStorage() = default;

    // The root always ends with a backslash afterwards ("Tangents" becomes "Tangents\").
    void SetRoot(const char* folder);
    const std::string& GetRoot() const { return m_strRoot; }

    // Null, with a log line, for a file larger than a storage file can hold.
    IStorageFile* Open(const char* name) override;
    void Close(IStorageFile* file) override;
    // True when the folder can be listed, whether or not a name matched. Every entry of the
    // folder is a candidate, "." and ".." and sub-folders included.
    bool FindFiles(const char* pattern, std::vector<std::string>* names) override;
    int64_t GetModificationTime(const char* name) override;

private:
    std::string m_strRoot;
};
// A disk folder that opens and lists only the names its filter accepts (plain file names), so that
// nothing else planted in the folder stands in for the program's data.
class CNameFilteredDiskStorage : public CDiskStorage
{
public:
    using NameFilter = bool (*)(const std::string& name);

    explicit CNameFilteredDiskStorage(NameFilter accepts) : m_pAccepts(accepts) {}

    IStorageFile* Open(const char* name) override;
    bool FindFiles(const char* pattern, std::vector<std::string>* names) override;
    int64_t GetModificationTime(const char* name) override;

private:
    NameFilter m_pAccepts;
};
}  // namespace Storage
