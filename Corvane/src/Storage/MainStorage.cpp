/*
 * Assembles the main storage. The resources are its first member, other storages join at the front
 * or the back, and removing a storage first closes every file still open through it.
 */
#include "Engine/Storage/MainStorage.h"

#include <algorithm>

namespace Storage
{
CMainStorage::CMainStorage()
{
    m_Members.push_back(&m_Resources);
}

void CMainStorage::AddStorage(IStorage* storage, bool atFront)
{
    m_Members.insert(atFront ? m_Members.begin() : m_Members.end(), storage);
}

void CMainStorage::RemoveStorage(IStorage* storage)
{
    for (auto entry = m_OpenFiles.begin(); entry != m_OpenFiles.end();)
    {
        if (entry->second != storage)
        {
            ++entry;
            continue;
        }
        storage->Close(entry->first);
        // erase returns the next entry, so the loop stays valid while it removes entries.
        entry = m_OpenFiles.erase(entry);
    }
    const auto member = std::find(m_Members.begin(), m_Members.end(), storage);
    if (member != m_Members.end())
        m_Members.erase(member);
}

CMainStorage* GetMainStorage()
{
    return CMainStorage::GetInstance();
}
}  // namespace Storage
