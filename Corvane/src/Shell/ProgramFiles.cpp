/*
 * Finds files that belong to the program by trying folders in a fixed order and returning the
 * first path that exists. Install folders come from the registry: a stored AppPath alone when it
 * is set, otherwise the installer's uninstall entries. When the scene pack can't be found, the
 * program is started again with /SHOWNORES, and this process exits through the shell system.
 */
#include "Engine/Shell/ProgramFiles.h"

#include "Engine/Shell/ProductIdentity.h"
#include "Engine/Shell/ShellSystem.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/Registry.h"
#include "Engine/Utils/SystemHelpers.h"

#include <windows.h>
#include <shlobj.h>

namespace
{
const char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
// The installer's entries: of this product, and of the bundle with the animated wallpaper.
const char* const kInstallerSuffixes[] = {"_is1", " and Animated Wallpaper_is1"};
const char kScenePackExtension[] = ".sss";
constexpr int kMissingScenePackExitCode = 1;

std::string FolderOf(const std::string& path)
{
    // The folder keeps its trailing backslash, so C:\A\b.sss gives C:\A\; a path without any
    // backslash gives empty.
    const size_t slash = path.rfind('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string GetProgramFilesFolder()
{
    char folder[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathA(nullptr, folder, CSIDL_PROGRAM_FILES, FALSE))
        return std::string();
    return folder;
}

std::string GetCurrentFolder()
{
    char folder[2048] = {};
    const DWORD length = GetCurrentDirectoryA(sizeof(folder), folder);
    // A length of zero means failure, and one not below the buffer is the size needed, so both
    // give empty.
    return length > 0 && length < sizeof(folder) ? std::string(folder, length) : std::string();
}

bool Exists(const std::string& path)
{
    // Any attributes count, so a folder of the name is found as well.
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}
}  // namespace

CProgramFiles::CProgramFiles(IShellSystem& system, const SProductIdentity& identity)
    : m_System(system),
      m_strProductKey(identity.strProductKey),
      m_strFullProductName(identity.strFullName),
      m_strProductId(identity.strId)
{
}

// "AppPath" stands for the installation when it is set; the installer's entries only otherwise.
std::vector<std::string> CProgramFiles::GetInstallFolders() const
{
    std::string appPath;
    // AppPath is read in the 64-bit view, and the installer's entries below are read in the 32-bit
    // view.
    RegistryReadString(HKEY_LOCAL_MACHINE, m_strProductKey, "AppPath", appPath,
                       RegistryView::Force64);
    if (!appPath.empty())
        return {appPath};
    std::vector<std::string> folders;
    for (const char* suffix : kInstallerSuffixes)
    {
        std::string location;
        RegistryReadString(HKEY_LOCAL_MACHINE, kUninstallKey + m_strFullProductName + suffix, "InstallLocation",
                           location, RegistryView::Force32);
        if (!location.empty())
            folders.push_back(location);
    }
    return folders;
}

std::vector<std::string> CProgramFiles::GetCandidates(const std::string& name) const
{
    std::vector<std::string> candidates;
    // The module folder already ends with a backslash, so no separator is added.
    const std::string ownFolder = GetModuleDirectory();
    if (!ownFolder.empty())
        candidates.push_back(ownFolder + name);
    for (const std::string& folder : GetInstallFolders())
        candidates.push_back(folder + "\\" + name);
    const std::string programFiles = GetProgramFilesFolder();
    if (!programFiles.empty())
        candidates.push_back(programFiles + "\\" + m_strProductId + "\\" + name);
    const std::string current = GetCurrentFolder();
    if (!current.empty())
        candidates.push_back(current + "\\" + name);
    return candidates;
}

std::string CProgramFiles::FindProgramFile(const std::string& name) const
{
    for (const std::string& candidate : GetCandidates(name))
    {
        if (Exists(candidate))
            return candidate;
    }
    return std::string();
}

std::string CProgramFiles::GetScenePackDirectory() const
{
    const std::string path = FindProgramFile(m_strProductId + kScenePackExtension);
    if (!path.empty())
        return FolderOf(path);

    LogPrint(GlobalLog, "ERROR: Can't find external SSS file\n");
    const std::string program = GetModulePath();
    if (program.empty())
        return std::string();
    GlobalLog.Close();
    DWORD error = 0;
    // The log is closed before the second instance starts. Exit code 1 follows only when the start
    // succeeded; otherwise the caller gets an empty folder.
    if (m_System.StartProcess("\"" + program + "\" /SHOWNORES", 0, error))
        m_System.ExitProcess(kMissingScenePackExitCode);
    return std::string();
}
