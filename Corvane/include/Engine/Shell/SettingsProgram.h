// Where the product's settings program is installed: in the system folder, as "<full name>.scr",
// on NTFS perhaps with "_" for every blank (the installer's choice there).
#pragma once

#include <string>

std::string FindSettingsProgram(const std::string& fullProductName);
