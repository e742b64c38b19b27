// A storage of files held in memory, listed in the order they were added, for tests that need a
// storage with a given content and order (and modification times of their choosing):
//
//   CMemoryStorage storage;
//   storage.AddFile("Basic.xml", "<Effect>...</Effect>");
//   Storage::IStorageFile* file = storage.Open("basic.XML");   // names match without regard to case
#pragma once

#include "Engine/Storage/Storage.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CMemoryStorage : public Storage::IStorage
{
public:
    // Replaces the content of a file of that name, which keeps its place.
    void AddFile(const std::string& name, const std::string& bytes, int64_t modificationTime = 0);
    void RemoveFile(const std::string& name);
    void SetModificationTime(const std::string& name, int64_t time);
    // Files opened and not yet closed.
    size_t GetOpenCount() const { return m_uOpenCount; }

    Storage::IStorageFile* Open(const char* name) override;
    void Close(Storage::IStorageFile* file) override;
    bool FindFiles(const char* pattern, std::vector<std::string>* names) override;
    int64_t GetModificationTime(const char* name) override;

private:
    struct SFile
    {
        std::string strName;
        // Shared with the open files, so that a replaced content outlives them.
        std::shared_ptr<const std::string> pBytes;
        int64_t iModificationTime;
    };

    SFile* Find(const std::string& name);

    std::vector<SFile> m_Files;
    size_t m_uOpenCount = 0;
};
