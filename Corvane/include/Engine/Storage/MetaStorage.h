// Several storages joined into one: members are asked in order, the first that opens a name wins,
// and each file is routed back to the member that opened it. Members are not owned.
#pragma once

#include "Engine/Storage/Storage.h"

#include <map>

namespace Storage
{
class CMetaStorage : public IStorage
{
public:
    CMetaStorage() = default;
    CMetaStorage(const CMetaStorage&) = delete;
    CMetaStorage& operator=(const CMetaStorage&) = delete;

    IStorageFile* Open(const char* name) override;
    // Only files opened through this storage are closed; any other file is left alone.
    void Close(IStorageFile* file) override;
    // Asks every member, also after one has answered; a name two members hold is listed twice.
    bool FindFiles(const char* pattern, std::vector<std::string>* names) override;
    // The first answer that is not 0.
    int64_t GetModificationTime(const char* name) override;

protected:
    std::vector<IStorage*> m_Members;
    std::map<IStorageFile*, IStorage*> m_OpenFiles;
};
}  // namespace Storage
