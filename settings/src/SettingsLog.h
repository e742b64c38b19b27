// The settings program's log file: "Pondwick 3D Screensaver Settings.log" in the folder named by
// the maker's "LogsRootDir", else in the user's temporary folder; none when "DisableLogging" is
// "1". The file is made anew at each start.
#pragma once

#include <string>

// The path the log is written to; empty when logging is switched off. A "LogsRootDir" that cannot
// take the log (by the renderer's rule) is passed over for the temporary folder, and refusal (when
// given) receives the line that says so.
std::string GetSettingsLogPath(std::string* refusal = nullptr);

void OpenSettingsLog();
