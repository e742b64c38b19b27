/*
 * Chooses where the shell's log file goes and writes the log's opening lines. GetShellLogPath
 * reads the maker values DisableLogging and LogsRootDir. A root that FindLogFolderProblem refuses
 * gives way to the default folder under the user's local application data, and a default folder
 * that cannot be made or written gives way to the temporary folder. Each refusal becomes a line of
 * text that the caller can log once the log is open. DisableLogging set to "1" yields an empty
 * path.
 */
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
    // refusal may be null; the line is appended, so an earlier refusal already in it is kept.
    if (refusal)
        *refusal += FormatTemp("Log folder \"%s\" refused: %s; the log is in the temporary folder\n", folder.c_str(),
                               problem.c_str());
    return GetTemporaryFolder();
}
}  // namespace

std::string ShellLogFileName(const std::string& productName, bool wallpaperMode)
{
    // Example: "Foo" in wallpaper mode gives "Foo Wallpaper.log"; otherwise it gives "Foo.log".
    return productName + (wallpaperMode ? " Wallpaper.log" : ".log");
}

std::string GetDefaultLogFolder(const std::string& userDataFolder, const std::string& fileName, std::string* refusal)
{
    char appData[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData)))
        return TakeTemporaryLogFolder(userDataFolder, "the user has no local application data folder", refusal);
    return GetDefaultLogFolderIn(appData, userDataFolder, fileName, refusal);
}

std::string GetDefaultLogFolderIn(const std::string& baseFolder, const std::string& userDataFolder,
                                  const std::string& fileName, std::string* refusal)
{
    const std::string folder = WithFinalBackslash(baseFolder) + userDataFolder;
    // The result is used only in the message. Existence is checked afterwards, so a folder that
    // already existed passes even though creating it reports an error.
    const int made = SHCreateDirectoryExA(nullptr, folder.c_str(), nullptr);
    if (GetFileAttributesA(folder.c_str()) == INVALID_FILE_ATTRIBUTES)
        return TakeTemporaryLogFolder(folder, FormatTemp("it cannot be made (error %i)", made), refusal);
    const std::string problem = FindLogFolderProblem(folder, fileName);
    if (!problem.empty())
        return TakeTemporaryLogFolder(folder, problem, refusal);
    // Returned with a final backslash so that the file name can be appended directly.
    return folder + '\\';
}

std::string ChooseShellLogPath(const std::string& disableLogging, const std::string& logsRootDir,
                               const std::string& defaultFolder, const std::string& fileName)
{
    // Only the exact text "1" disables logging, and the path is then empty.
    if (disableLogging == "1")
        return std::string();
    // Example: the root "D:\Logs" with "Foo.log" gives "D:\Logs\Foo.log".
    return (logsRootDir.empty() ? defaultFolder : WithFinalBackslash(logsRootDir)) + fileName;
}

std::string FindLogFolderProblem(const std::string& folder, const std::string& fileName)
{
    const DWORD attributes = GetFileAttributesA(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return "no such folder";
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return "it names a file";
    // Opened as the log opens it, but kept whole: a folder that is refused keeps the file it holds.
    const HANDLE file = CreateFileA((WithFinalBackslash(folder) + fileName).c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return FormatTemp("the log file cannot be written there (error %lu)", GetLastError());
    CloseHandle(file);
    return std::string();
}

std::string AcceptLogsRootDir(const std::string& root, const std::string& fileName, std::string& refusal)
{
    if (root.empty())
        return root;
    const std::string problem = FindLogFolderProblem(root, fileName);
    if (problem.empty())
        return root;
    // This refusal replaces the caller's text rather than appending to it.
    refusal = FormatTemp("Log folder \"%s\" of \"LogsRootDir\" refused: %s; the log is in the default folder\n",
                         root.c_str(), problem.c_str());
    return std::string();
}

std::string GetShellLogPath(const std::string& productName, const std::string& userDataFolder, bool wallpaperMode,
                            std::string* refusal)
{
    const std::string disable = ReadMakerValue("DisableLogging");
    const std::string fileName = ShellLogFileName(productName, wallpaperMode);
    std::string refused;
    // AcceptLogsRootDir assigns refused and GetDefaultLogFolder appends to it. Called in this
    // order, a refused root and a refused default folder both reach the caller.
    const std::string root =
        disable == "1" ? std::string() : AcceptLogsRootDir(ReadMakerValue("LogsRootDir"), fileName, refused);
    // The default folder is made only when it is used.
    const std::string defaultFolder =
        disable != "1" && root.empty() ? GetDefaultLogFolder(userDataFolder, fileName, &refused) : std::string();
    if (refusal)
        *refusal = refused;
    return ChooseShellLogPath(disable, root, defaultFolder, fileName);
}

const char* ProgramArchitecture()
{
    // An 8-byte pointer means a 64-bit build.
    return sizeof(void*) == 8 ? "x64" : "x86";
}

void LogShellStartLines(const std::string& title, const std::string& version, const std::string& buildHash)
{
    // __DATE__ and __TIME__ are the time this file was compiled.
    LogPrint(GlobalLog, "%s %s (%s %s)\n", title.c_str(), version.c_str(), __DATE__, __TIME__);
    LogPrint(GlobalLog, "Architecture: %s\n", ProgramArchitecture());
    LogPrint(GlobalLog, "Build Hash: %s\n", buildHash.c_str());
}
