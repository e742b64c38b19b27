// The storage every loader reads through (GetMainStorage, asked anew at each load): the program's
// resources first, then what other subsystems add. A member added in front of the resources
// overrides them; one added behind them only supplies names that no resource has.
#pragma once

#include "Engine/Storage/MetaStorage.h"
#include "Engine/Storage/ResourceStorage.h"
#include "Engine/Utils/Singleton.h"

namespace Storage
{
class CMainStorage : public CMetaStorage, public singleton<CMainStorage>
{
public:
    CMainStorage();

    // The caller keeps the storage alive while it is a member; no test for a storage added twice.
    void AddStorage(IStorage* storage, bool atFront);
    // Closes every file still open from the storage, then drops it from the members.
    void RemoveStorage(IStorage* storage);

private:
    CResourceStorage m_Resources;
};

// The process-wide instance (CMainStorage::GetInstance), made on the first call.
CMainStorage* GetMainStorage();
}  // namespace Storage
