// Starts another program or opens a document. When the user's screensaver asks for a password on
// resume, the maker's helper library gets the first try; without it the program is started plainly.
#pragma once

// Asks the helper library to start the program; non-zero when it did. 0 also when the library or
// its export is missing.
using LaunchHelperFunction = int (*)(const char* program, const char* arguments, bool useShell);

// Loads "Launchkit.dll" by full path from the system folder, calls its "eCreateProcess" and unloads it.
int CallLaunchkit(const char* program, const char* arguments, bool useShell);

// Replaces the helper call (tests); nullptr restores CallLaunchkit.
void SetLaunchHelper(LaunchHelperFunction helper);

// True when the program was started: through the helper library when the screensaver is secure and
// the library starts it, else with ShellExecuteA (useShell) or CreateProcessA.
bool LaunchProcess(const char* program, const char* arguments, bool useShell);
