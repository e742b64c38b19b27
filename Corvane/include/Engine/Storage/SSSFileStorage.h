// A storage over one pack file of typed entries, itself read through another storage. The pack
// starts with a directory (u32 byte size; u16 count; per entry u16-counted name and type code, u32
// offset, u32 size), and each entry's data is a u32 length and the bytes, little-endian. An entry
// is opened by its key: the name, "+" and the word of its type code ("Stone01+material"), or the
// bare name for a code outside the table. Entry files hold their own copy of the bytes.
#pragma once

#include "Engine/Storage/MemoryFile.h"
#include "Engine/Storage/OpenFile.h"

#include <cstdint>
#include <map>

namespace Storage
{
class CSSSFile : public CMemoryFile
{
public:
    // Takes the malloc block.
    CSSSFile(void* data, int size) : CMemoryFile(data, size) {}
    CSSSFile(const CSSSFile&) = delete;
    CSSSFile& operator=(const CSSSFile&) = delete;
    ~CSSSFile() override;
};

class CSSSFileStorage : public IStorage
{
public:
    struct TEntry
    {
        std::string name;
        std::string type;
        uint32_t offset = 0;
        uint32_t size = 0;
    };

    CSSSFileStorage() = default;
    CSSSFileStorage(const CSSSFileStorage&) = delete;
    CSSSFileStorage& operator=(const CSSSFileStorage&) = delete;
    ~CSSSFileStorage() override = default;

    // The source storage must outlive this storage. False when the source has no such file, and
    // with a log line when the file holds no pack: empty, or a directory that does not fill its
    // size exactly or runs past the end. An entry whose data start inside the directory or past
    // the end, or whose bare name ends like a typed key, is refused with a log line; the others
    // stay.
    bool OpenPack(IStorage* source, const char* name);

    // Null for a key not in the directory, and with a log line for an entry whose data run past
    // the end of the pack.
    IStorageFile* Open(const char* key) override;
    void Close(IStorageFile* file) override;
    // Keys in key order; true when at least one matched.
    bool FindFiles(const char* pattern, std::vector<std::string>* names) override;

    // The key under which an entry of that name and type code is found.
    static std::string MakeKey(const std::string& name, const std::string& type);

private:
    void ClosePack();
    // Empty when the directory was read, otherwise why the file holds no pack.
    std::string ReadDirectory();
    void AddEntry(const TEntry& entry, int64_t dataStart, int64_t packSize);
    void LogEntryRefused(const std::string& key, const char* reason) const;

    COpenFile m_SourceFile;
    std::string m_strPackName;
    std::map<std::string, TEntry> m_Directory;
};
}  // namespace Storage
