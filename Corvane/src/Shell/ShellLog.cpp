#include "Engine/Shell/ShellLog.h"

#include "Engine/Shell/ShellSettings.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/SystemHelpers.h"

#include <windows.h>
#include <shlobj.h>

namespace
{
// The temporary folder, with the line that says which folder could not hold the log and why.
std::string TakeTemporaryLogFolder(const std::string& folder, const std::string& problem, std::string* refusal)
{
    if (refusal)
        *refusal += FormatTemp("Log folder \"%s\" refused: %s; the log is in the temporary folder\n", folder.c_str(),
                               problem.c_str());
    return GetTemporaryFolder();
}
}  // namespace

std::string ShellLogFileName(const std::string& productName, bool wallpaperMode)
{
    return productName + (wallpaperMode ? " Wallpaper.log" : ".log");
}

std::string GetDefaultLogFolder(const std::string& userDataFolder, std::string* refusal)
{
    char appData[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData)))
        return TakeTemporaryLogFolder(userDataFolder, "the user has no local application data folder", refusal);
    const std::string folder = WithFinalBackslash(appData) + userDataFolder;
    const int made = SHCreateDirectoryExA(nullptr, folder.c_str(), nullptr);
    const DWORD attributes = GetFileAttributesA(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return TakeTemporaryLogFolder(folder, FormatTemp("it cannot be made (error %i)", made), refusal);
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return TakeTemporaryLogFolder(folder, "it names a file", refusal);
    return folder + '\\';
}

std::string ChooseShellLogPath(const std::string& disableLogging, const std::string& logsRootDir,
                               const std::string& defaultFolder, const std::string& fileName)
{
    if (disableLogging == "1")
        return std::string();
    return (logsRootDir.empty() ? defaultFolder : WithFinalBackslash(logsRootDir)) + fileName;
}

std::string AcceptLogsRootDir(const std::string& root, std::string& refusal)
{
    if (root.empty())
        return root;
    const DWORD attributes = GetFileAttributesA(root.c_str());
    const char* const problem = attributes == INVALID_FILE_ATTRIBUTES           ? "no such folder"
                                : (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ? "it names a file"
                                                                                : nullptr;
    if (!problem)
        return root;
    refusal = FormatTemp("Log folder \"%s\" of \"LogsRootDir\" refused: %s; the log is in the default folder\n",
                         root.c_str(), problem);
    return std::string();
}

std::string GetShellLogPath(const std::string& productName, const std::string& userDataFolder, bool wallpaperMode,
                            std::string* refusal)
{
    const std::string disable = ReadMakerValue("DisableLogging");
    std::string refused;
    const std::string root = disable == "1" ? std::string() : AcceptLogsRootDir(ReadMakerValue("LogsRootDir"), refused);
    // The default folder is made only when it is used.
    const std::string defaultFolder =
        disable != "1" && root.empty() ? GetDefaultLogFolder(userDataFolder, &refused) : std::string();
    if (refusal)
        *refusal = refused;
    return ChooseShellLogPath(disable, root, defaultFolder, ShellLogFileName(productName, wallpaperMode));
}

const char* ProgramArchitecture()
{
    return sizeof(void*) == 8 ? "x64" : "x86";
}

void LogShellStartLines(const std::string& title, const std::string& version, const std::string& buildHash)
{
    LogPrint(GlobalLog, "%s %s (%s %s)\n", title.c_str(), version.c_str(), __DATE__, __TIME__);
    LogPrint(GlobalLog, "Architecture: %s\n", ProgramArchitecture());
    LogPrint(GlobalLog, "Build Hash: %s\n", buildHash.c_str());
}
