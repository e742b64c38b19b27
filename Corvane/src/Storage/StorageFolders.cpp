#include "Engine/Storage/StorageFolders.h"

#include "Engine/Storage/MainStorage.h"
#include "Engine/Utils/Singleton.h"
#include "Engine/Utils/SystemHelpers.h"
#include "Engine/Storage/NamePattern.h"

#include <windows.h>
#include <shlobj.h>

#include <utility>

namespace Storage
{
namespace
{
const char kTangentCacheSubfolder[] = "Tangents";
const char kTextureFolderSuffix[] = ".textures";

// Main thread only, named once at the program's start. Never destroyed: objects destroyed at the
// program's end (the free camera saving its states) still ask for the folder.
std::string& UserDataSubfolder()
{
    static std::string* const subfolder = new std::string;
    return *subfolder;
}

bool IsAbsolutePath(const std::string& path)
{
    const bool hasDrive = path.size() >= 2 && path[1] == ':';
    const bool fromRoot = !path.empty() && (path[0] == '\\' || path[0] == '/');
    return hasDrive || fromRoot;
}

std::string WithFinalBackslash(std::string folder)
{
    if (!folder.empty() && folder.back() != '\\')
        folder += '\\';
    return folder;
}
}  // namespace

std::string GetProgramFolder()
{
    const std::string program = GetModulePath();
    const size_t slash = program.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : program.substr(0, slash + 1);
}

std::string GetSceneTextureFolder(const std::string& packName)
{
    const std::string stem = packName.size() < 4 ? packName : packName.substr(0, packName.size() - 4);
    const std::string folder = stem + kTextureFolderSuffix;
    return IsAbsolutePath(folder) ? folder : GetProgramFolder() + folder;
}

CSceneTextureFolder::CSceneTextureFolder(const std::string& packName)
{
    const std::string folder = GetSceneTextureFolder(packName);
    const DWORD attributes = GetFileAttributesA(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return;
    m_pStorage = std::make_unique<CDiskStorage>();
    m_pStorage->SetRoot(folder.c_str());
    GetMainStorage()->AddStorage(m_pStorage.get(), false);
}

CSceneTextureFolder::~CSceneTextureFolder()
{
    // The main storage may be gone already when this object is a static destroyed at exit.
    CMainStorage* const mainStorage = CMainStorage::PeekInstance();
    if (m_pStorage && mainStorage)
        mainStorage->RemoveStorage(m_pStorage.get());
}

void SetUserDataSubfolder(std::string subfolder)
{
    UserDataSubfolder() = std::move(subfolder);
}

std::string GetUserDataFolder()
{
    char appData[MAX_PATH] = {};
    if (UserDataSubfolder().empty() ||
        FAILED(SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData)))
        return GetProgramFolder();
    const std::string folder = WithFinalBackslash(appData) + UserDataSubfolder();
    SHCreateDirectoryExA(nullptr, folder.c_str(), nullptr);
    return folder + '\\';
}

std::string GetTangentCacheFolder()
{
    const std::string folder = GetUserDataFolder() + kTangentCacheSubfolder;
    SHCreateDirectoryExA(nullptr, folder.c_str(), nullptr);
    return folder + '\\';
}

bool IsTangentCacheName(const std::string& name)
{
    static const CNamePattern cacheName(R"([^\\/:]*[0-9]+\.(mend|mends|tbn|tbns))");
    return cacheName.Matches(name);
}

namespace
{
// The tangent cache folder as the first member of the main storage while this instance lives. The
// main storage is made first, so it outlives the mount in the singleton list; should it go first
// all the same, there is nothing left to leave.
class CTangentCacheMount : public singleton<CTangentCacheMount>
{
public:
    CTangentCacheMount()
    {
        m_Storage.SetRoot(GetTangentCacheFolder().c_str());
        if (CMainStorage* const main = GetMainStorage())
            main->AddStorage(&m_Storage, true);
    }
    ~CTangentCacheMount()
    {
        if (CMainStorage* const main = CMainStorage::PeekInstance())
            main->RemoveStorage(&m_Storage);
    }

    CTangentCacheStorage m_Storage;
};
}  // namespace

CTangentCacheStorage* MountTangentCacheStorage()
{
    CTangentCacheMount* const mount = CTangentCacheMount::GetInstance();
    return mount ? &mount->m_Storage : nullptr;
}
}  // namespace Storage
