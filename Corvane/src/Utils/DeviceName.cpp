/*
 * Tells whether a path's last component, with its extension and trailing blanks removed and in any
 * case, is a reserved device name such as NUL, CONOUT$ or COM1.
 */
#include "Engine/Utils/DeviceName.h"

#include <cctype>
#include <cstring>

namespace
{
const char* const kDeviceNames[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
// COM and LPT take one of these digits; Windows counts "¹", "²" and "³" (code page 1252) as well.
const char* const kNumberedDeviceNames[] = {"COM", "LPT"};
const char kDeviceDigits[] = "123456789\xB9\xB2\xB3";
}  // namespace

bool IsDeviceName(const std::string& path)
{
    const size_t folderEnd = path.find_last_of("\\/:");
    std::string stem = path.substr(folderEnd == std::string::npos ? 0 : folderEnd + 1);
    // Cuts at the first dot, so "prn.txt.bak" becomes "prn".
    stem = stem.substr(0, stem.find('.'));
    stem.erase(stem.find_last_not_of(' ') + 1);
    for (char& c : stem)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    for (const char* const device : kDeviceNames)
    {
        if (stem == device)
            return true;
    }
    for (const char* const device : kNumberedDeviceNames)
    {
        // The zero check is needed because strchr also finds the terminator of kDeviceDigits.
        if (stem.size() == 4 && stem.compare(0, 3, device) == 0 && strchr(kDeviceDigits, stem[3]) && stem[3] != '\0')
            return true;
    }
    return false;
}
