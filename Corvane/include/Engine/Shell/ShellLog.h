// Where the renderer keeps its log and the lines every log starts with. By default the log lies in
// the product's own folder of the user's local application data ("<maker>\<full product name>",
// beside the tangent cache), one file a mode ("<product>.log" for the screensaver, "<product>
// Wallpaper.log" for the wallpaper), so that an instance of each mode can run without truncating
// the other's; the maker's value "LogsRootDir" names another folder, and "DisableLogging" = "1"
// keeps the log in memory only. A folder takes the log only when the log file opens for writing
// there; the settings program's log follows the same rule.
#pragma once

#include <string>

// The log file's path; empty when logging is switched off. A "LogsRootDir" that cannot take the log
// is passed over for the default folder, a default folder that cannot be had or cannot take it for
// the temporary folder, and refusal (when given) receives the log lines that say so.
std::string GetShellLogPath(const std::string& productName, const std::string& userDataFolder, bool wallpaperMode,
                            std::string* refusal = nullptr);

// Why the log file fileName cannot go into folder ("no such folder", "it names a file", "the log
// file cannot be written there (error <n>)"), or empty when it can. The file is opened for writing
// to find out, without emptying it: a read-only medium, a folder the user may not write and a log
// file that is read-only or held by another program all look writable by their attributes.
std::string FindLogFolderProblem(const std::string& folder, const std::string& fileName);

// The folder "LogsRootDir" names when the log file fileName can be written there; else empty, and
// refusal receives the log line that says which value was refused and why. An empty value stays
// empty without a line.
std::string AcceptLogsRootDir(const std::string& root, const std::string& fileName, std::string& refusal);

// The rule itself: none when disableLogging is exactly "1", else the file in logsRootDir (a final
// backslash added when missing) or, when that is empty, in defaultFolder.
std::string ChooseShellLogPath(const std::string& disableLogging, const std::string& logsRootDir,
                               const std::string& defaultFolder, const std::string& fileName);

// The file name of the mode's log: "<product>.log" or "<product> Wallpaper.log".
std::string ShellLogFileName(const std::string& productName, bool wallpaperMode);

// The default folder of the log file fileName, made when missing, with its final backslash: the
// product's folder (userDataFolder, relative) in the user's local application data folder, else
// (the user has none, it cannot be made, a file has its name, the log file cannot be written there)
// the temporary folder, and refusal (when given) receives the log line that says which folder was
// refused and why.
std::string GetDefaultLogFolder(const std::string& userDataFolder, const std::string& fileName,
                                std::string* refusal = nullptr);
// The same below baseFolder in place of the user's local application data folder.
std::string GetDefaultLogFolderIn(const std::string& baseFolder, const std::string& userDataFolder,
                                  const std::string& fileName, std::string* refusal = nullptr);

// "<title> <version> (<build date> <build time>)", "Architecture: ..." and "Build Hash: ...".
void LogShellStartLines(const std::string& title, const std::string& version, const std::string& buildHash);

// "x64" or "x86": the architecture this program was built for.
const char* ProgramArchitecture();
