/*
 * Builds the ordered list of places where the renderer program may lie, and returns the first one
 * that exists as a file. The list starts with this module's own folder, then the folders stored in
 * HKEY_LOCAL_MACHINE, then the Program Files folder. The stored folders are ANSI texts, so they
 * are widened before they are joined. ReadInstallFolder gives the single stored folder, preferring
 * the product's AppPath to the installer's InstallLocation.
 */
#include "RendererLocation.h"

#include "Product/ProductSettings.h"
#include "Engine/Utils/Registry.h"
#include "Engine/Utils/SystemHelpers.h"
#include "ProductInfo.h"

#include <windows.h>
#include <shlobj.h>

namespace
{
const char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
// The installer's entries: of this product, and of the bundle with the animated wallpaper.
const char kInstallerSuffix[] = "_is1";
const char kBundleInstallerSuffix[] = " and Animated Wallpaper_is1";

// The result of RegistryReadString is not looked at, so callers treat an empty text as "not
// known".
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

// The key is the uninstall key, then the product name, then the suffix: kProductName followed by
// "_is1" for the product's own installer entry.
std::string ReadInstallLocation(const char* suffix, bool use64BitView)
{
    return ReadText(HKEY_LOCAL_MACHINE, std::string(kUninstallKey) + kProductName + suffix, "InstallLocation",
                    use64BitView);
}

std::wstring GetProgramFilesFolder()
{
    wchar_t folder[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathW(nullptr, folder, CSIDL_PROGRAM_FILES, FALSE))
        return std::wstring();
    return folder;
}

// Stored folders are texts of the ANSI code page.
std::wstring Wide(const std::string& text)
{
    return MultiByteToWide(text, CP_ACP);
}
}  // namespace

std::wstring GetDirectoryOfPath(const std::wstring& path)
{
    const size_t slash = path.rfind(L'\\');
    // L"C:\\Pond\\a.exe" keeps L"C:\\Pond\\", ending in the slash, so a file name can be appended
    // directly; L"a.exe" gives the empty text.
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

std::string ReadInstallFolder()
{
    const std::string appPath = ReadAppPath();
    if (!appPath.empty())
        return appPath;
    // Here the installer entry is read in the 64-bit view, while GetRendererCandidates reads it
    // with the view flag false.
    return ReadInstallLocation(kInstallerSuffix, true);
}

std::vector<std::wstring> GetRendererCandidates(const std::wstring& fileName)
{
    std::vector<std::wstring> candidates;
    // A module path without a backslash gives an empty folder, and then no candidate is added for
    // it.
    const std::wstring ownFolder = GetDirectoryOfPath(GetModulePathW());
    if (!ownFolder.empty())
        candidates.push_back(ownFolder + fileName);
    // Stored folders are joined as they are: a final backslash doubles, which the file system accepts.
    for (const std::string& folder : {ReadAppPath(), ReadInstallLocation(kInstallerSuffix, false),
                                      ReadInstallLocation(kBundleInstallerSuffix, false)})
    {
        // Empty values add nothing, so the list can hold anything from none to five paths.
        if (!folder.empty())
            candidates.push_back(Wide(folder) + L"\\" + fileName);
    }
    const std::wstring programFiles = GetProgramFilesFolder();
    if (!programFiles.empty())
        candidates.push_back(programFiles + L"\\" + Wide(kProductName) + L"\\" + fileName);
    return candidates;
}

bool IsRegularFile(const std::wstring& path)
{
    if (path.empty())
        return false;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES covers both a path that is missing and one that cannot be queried.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::wstring FindRendererProgram(const std::wstring& fileName)
{
    // The candidates are rebuilt on every call, so the registry is read again each time. A hit
    // ends the search, even when a later candidate exists as well.
    for (const std::wstring& candidate : GetRendererCandidates(fileName))
    {
        if (IsRegularFile(candidate))
            return candidate;
    }
    return std::wstring();
}
