/*
 * Finds and creates the water's damping-table folder and tests names against the "Damping...bin"
 * pattern. The constructor adds the folder to the main storage, and the destructor removes it only
 * if the main storage still exists.
 */
#include "Water/DampingTableFolder.h"

#include "Engine/Storage/MainStorage.h"
#include "Engine/Storage/StorageFolders.h"

#include <windows.h>
#include <shlobj.h>

#include <cctype>

namespace
{
constexpr const char* kDampingSubfolder = "Water";
constexpr const char kNameStart[] = "damping";
constexpr const char kNameEnd[] = "bin";
// 7 + 3 + 3 = 13 characters, so "Damping_a.bin" passes.
constexpr size_t kNameLength = sizeof(kNameStart) - 1 + 3 + sizeof(kNameEnd) - 1;

bool StartsWithNoCase(const std::string& text, size_t at, const char* part)
{
    for (size_t i = 0; part[i]; ++i)
    {
        // Only the text is lowered, so part must be lowercase. Callers check the length first,
        // which keeps at + i inside text.
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != part[i])
            return false;
    }
    return true;
}
}  // namespace

std::string GetDampingTableFolder()
{
    const std::string folder = Storage::GetUserDataFolder() + kDampingSubfolder;
    SHCreateDirectoryExA(nullptr, folder.c_str(), nullptr);
    return folder + '\\';
}

bool IsDampingTableName(const std::string& name)
{
    return name.size() == kNameLength && StartsWithNoCase(name, 0, kNameStart) &&
           StartsWithNoCase(name, kNameLength - (sizeof(kNameEnd) - 1), kNameEnd);
}

CDampingTableFolder::CDampingTableFolder(const std::string& folder)
{
    m_Storage.SetRoot(folder.c_str());
    if (Storage::CMainStorage* const main = Storage::GetMainStorage())
        main->AddStorage(&m_Storage, false);
}

CDampingTableFolder::~CDampingTableFolder()
{
    if (Storage::CMainStorage* const main = Storage::CMainStorage::PeekInstance())
        main->RemoveStorage(&m_Storage);
}
