// Where the water's damping tables live between runs: the "Water" folder in the user's data folder.
// The water writes new tables there (CWaterSurface::SaveDamping), and while a CDampingTableFolder
// lives the folder serves its "Damping...bin" names to the main storage behind the program's
// resources, so a start reads what an earlier one wrote while tables built into the program win.
//   const CDampingTableFolder tables(GetDampingTableFolder());
//   if (!water.LoadDamping()) { ...compute...; water.SaveDamping(tables.GetFolder()); }
#pragma once

#include "Engine/Storage/DiskStorage.h"

#include <string>

// "<user data folder>Water\", created when missing.
std::string GetDampingTableFolder();

// The names the water's tables are looked up by: "Damping", any three characters, "bin" (any case).
constexpr const char* kDampingTablePattern = "Damping...bin";
bool IsDampingTableName(const std::string& name);

// The folder as the last member of the main storage for the life of this object.
class CDampingTableFolder
{
public:
    explicit CDampingTableFolder(const std::string& folder);
    CDampingTableFolder(const CDampingTableFolder&) = delete;
    CDampingTableFolder& operator=(const CDampingTableFolder&) = delete;
    ~CDampingTableFolder();

    // With a final backslash.
    const std::string& GetFolder() const { return m_Storage.GetRoot(); }

private:
    // Damping-table names only.
    Storage::CNameFilteredDiskStorage m_Storage{&IsDampingTableName};
};
