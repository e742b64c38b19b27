#include "RendererLocation.h"

#include "Product/ProductSettings.h"
#include "Engine/Utils/Registry.h"
#include "ProductInfo.h"

#include <windows.h>
#include <shlobj.h>

namespace
{
const char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
// The installer's entries: of this product, and of the bundle with the animated wallpaper.
const char kInstallerSuffix[] = "_is1";
const char kBundleInstallerSuffix[] = " and Animated Wallpaper_is1";

std::string ReadText(HKEY root, const std::string& subKey, const char* valueName, bool use64BitView)
{
    std::string text;
    RegistryReadString(root, subKey, valueName, text, use64BitView);
    return text;
}

std::string ReadAppPath()
{
    return ReadText(HKEY_LOCAL_MACHINE, kProductSettingsKey, "AppPath", true);
}

std::string ReadInstallLocation(const char* suffix, bool use64BitView)
{
    return ReadText(HKEY_LOCAL_MACHINE, std::string(kUninstallKey) + kProductName + suffix, "InstallLocation",
                    use64BitView);
}

std::string GetOwnFolder()
{
    char path[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
    return GetDirectoryOfPath(std::string(path, length < sizeof(path) ? length : 0));
}

std::string GetProgramFilesFolder()
{
    char folder[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathA(nullptr, folder, CSIDL_PROGRAM_FILES, FALSE))
        return std::string();
    return folder;
}
}  // namespace

std::string GetDirectoryOfPath(const std::string& path)
{
    const size_t slash = path.rfind('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ReadInstallFolder()
{
    const std::string appPath = ReadAppPath();
    if (!appPath.empty())
        return appPath;
    return ReadInstallLocation(kInstallerSuffix, true);
}

std::vector<std::string> GetRendererCandidates(const std::string& fileName)
{
    std::vector<std::string> candidates;
    const std::string ownFolder = GetOwnFolder();
    if (!ownFolder.empty())
        candidates.push_back(ownFolder + fileName);
    // Stored folders are joined as they are: a final backslash doubles, which the file system accepts.
    for (const std::string& folder : {ReadAppPath(), ReadInstallLocation(kInstallerSuffix, false),
                                      ReadInstallLocation(kBundleInstallerSuffix, false)})
    {
        if (!folder.empty())
            candidates.push_back(folder + "\\" + fileName);
    }
    const std::string programFiles = GetProgramFilesFolder();
    if (!programFiles.empty())
        candidates.push_back(programFiles + "\\" + kProductName + "\\" + fileName);
    return candidates;
}

bool IsRegularFile(const std::string& path)
{
    if (path.empty())
        return false;
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string FindRendererProgram(const std::string& fileName)
{
    for (const std::string& candidate : GetRendererCandidates(fileName))
    {
        if (IsRegularFile(candidate))
            return candidate;
    }
    return std::string();
}
