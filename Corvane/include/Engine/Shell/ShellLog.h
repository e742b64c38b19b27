// Where the renderer keeps its log and the lines every log starts with. By default the log lies in
// the product's own folder of the user's local application data ("<maker>\<full product name>",
// beside the tangent cache), one file a mode ("<product>.log" for the screensaver, "<product>
// Wallpaper.log" for the wallpaper), so that an instance of each mode can run without truncating
// the other's; the maker's value "LogsRootDir" names another folder, and "DisableLogging" = "1"
// keeps the log in memory only.
// The error report of a crash finds the log it sends by the same rule.
#pragma once

#include <string>

// The log file's path; empty when logging is switched off. A "LogsRootDir" that names no folder is
// passed over for the default folder, a default folder that cannot be had for the temporary folder,
// and refusal (when given) receives the log lines that say so.
std::string GetShellLogPath(const std::string& productName, const std::string& userDataFolder, bool wallpaperMode,
                            std::string* refusal = nullptr);

// The folder "LogsRootDir" names when it is an existing folder; else empty, and refusal receives the
// log line that says which value was refused and why. An empty value stays empty without a line.
std::string AcceptLogsRootDir(const std::string& root, std::string& refusal);

// The rule itself: none when disableLogging is exactly "1", else the file in logsRootDir (a final
// backslash added when missing) or, when that is empty, in defaultFolder.
std::string ChooseShellLogPath(const std::string& disableLogging, const std::string& logsRootDir,
                               const std::string& defaultFolder, const std::string& fileName);

// The file name of the mode's log: "<product>.log" or "<product> Wallpaper.log".
std::string ShellLogFileName(const std::string& productName, bool wallpaperMode);

// The default folder of the log, made when missing, with its final backslash: the product's folder
// (userDataFolder, relative) in the user's local application data folder, else (it cannot be made, a file has its name, the user has none) the
// temporary folder, and refusal (when given) receives the log line that says which folder was
// refused and why.
std::string GetDefaultLogFolder(const std::string& userDataFolder, std::string* refusal = nullptr);

// "<title> <version> (<build date> <build time>)", "Architecture: ..." and "Build Hash: ...".
void LogShellStartLines(const std::string& title, const std::string& version, const std::string& buildHash);

// "x64" or "x86": the architecture this program was built for.
const char* ProgramArchitecture();
