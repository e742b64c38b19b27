// The disk folders the scene mounts into the main storage, rooted where nothing planted in the
// current folder can reach them: the scene pack's texture folder beside the program, and the mesh
// tangent cache in the user's own cache folder, which serves tangent-cache names only.
#pragma once

#include "Engine/Storage/DiskStorage.h"

#include <memory>
#include <string>

namespace Storage
{
// The running program's folder, with a final backslash.
std::string GetProgramFolder();

// "<pack name less its last four characters>.textures" (a name of fewer than four characters is
// kept whole), joined to the program's folder unless the pack name is an absolute path.
std::string GetSceneTextureFolder(const std::string& packName);

// The texture folder of a scene pack as the last member of the main storage while the pack loads,
// so that its files are found only when no earlier member has the name. Nothing is added when the
// folder does not exist; the folder leaves the main storage again, with its open files closed,
// when this object goes.
class CSceneTextureFolder
{
public:
    explicit CSceneTextureFolder(const std::string& packName);
    CSceneTextureFolder(const CSceneTextureFolder&) = delete;
    CSceneTextureFolder& operator=(const CSceneTextureFolder&) = delete;
    ~CSceneTextureFolder();

    bool IsMounted() const { return m_pStorage != nullptr; }

private:
    std::unique_ptr<CDiskStorage> m_pStorage;
};

// The program's per-user data folder, relative to the user's local application data: the engine
// knows no product, so each program names it once at its start ("<maker>\<product>").
void SetUserDataSubfolder(std::string subfolder);
// The program's per-user data folder (in the user's local application data), with a final
// backslash; created when missing. The program's folder when the user has none or no folder was
// named.
std::string GetUserDataFolder();

// The per-user folder of mesh tangent caches ("Tangents" in the user data folder), with a final
// backslash; created when missing.
std::string GetTangentCacheFolder();

// True for the names of tangent-cache files ("<object><n>.mend", ".mends", ".tbn", ".tbns"),
// plain file names without a folder part.
bool IsTangentCacheName(const std::string& name);

// A disk folder that opens and lists tangent-cache names only, so it cannot stand in for the
// scene pack, an effect or any other data although it is asked before the program's resources.
class CTangentCacheStorage : public CNameFilteredDiskStorage
{
public:
    CTangentCacheStorage() : CNameFilteredDiskStorage(&IsTangentCacheName) {}
};

// Mounts the tangent cache folder in front of the main storage on the first call and returns it;
// later calls return the same storage. It stays a member until ResetSingletons or process exit
// (then null).
CTangentCacheStorage* MountTangentCacheStorage();
}  // namespace Storage
