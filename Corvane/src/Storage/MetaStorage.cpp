/*
 * Combines member storages in list order. Open takes the first member that has the name and
 * remembers which member opened the file, so Close can route it back. FindFiles gathers names from
 * every member, and GetModificationTime takes the first nonzero answer.
 */
#include "Engine/Storage/MetaStorage.h"

namespace Storage
{
IStorageFile* CMetaStorage::Open(const char* name)
{
    for (IStorage* const member : m_Members)
    {
        IStorageFile* const file = member->Open(name);
        if (!file)
            continue;
        m_OpenFiles[file] = member;
        return file;
    }
    return nullptr;
}

void CMetaStorage::Close(IStorageFile* file)
{
    const auto entry = m_OpenFiles.find(file);
    if (entry == m_OpenFiles.end())
        return;
    IStorage* const member = entry->second;
    m_OpenFiles.erase(entry);
    member->Close(file);
}

bool CMetaStorage::FindFiles(const char* pattern, std::vector<std::string>* names)
{
    bool found = false;
    for (IStorage* const member : m_Members)
        found = member->FindFiles(pattern, names) || found;
    return found;
}

int64_t CMetaStorage::GetModificationTime(const char* name)
{
    for (IStorage* const member : m_Members)
    {
        const int64_t time = member->GetModificationTime(name);
        if (time != 0)
            return time;
    }
    return 0;
}
}  // namespace Storage
