// The settings program's path.
#include "Engine/Shell/SettingsProgram.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

namespace
{
std::string GetSystemFolder()
{
    char folder[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryA(folder, sizeof(folder));
    // Empty when the call fails or the folder would not fit in the buffer.
    return length > 0 && length < sizeof(folder) ? std::string(folder, length) : std::string();
}

bool IsSystemDriveNtfs()
{
    char fileSystem[MAX_PATH] = {};
    // Any failure to read the C: volume counts as not NTFS.
    if (!GetVolumeInformationA("C:\\", nullptr, 0, nullptr, nullptr, nullptr, fileSystem, sizeof(fileSystem)))
        return false;
    return _stricmp(fileSystem, "NTFS") == 0;
}
}  // namespace

// Example: "A B" gives "<system folder>\A_B.scr" only when C: reads as NTFS and that file exists;
// otherwise it gives "<system folder>\A B.scr".
std::string FindSettingsProgram(const std::string& fullProductName)
{
    const std::string folder = GetSystemFolder() + "\\";
    const std::string name = fullProductName + ".scr";
    std::string underscored = name;
    std::replace(underscored.begin(), underscored.end(), ' ', '_');
    if (IsSystemDriveNtfs() && GetFileAttributesA((folder + underscored).c_str()) != INVALID_FILE_ATTRIBUTES)
        return folder + underscored;
    return folder + name;
}
