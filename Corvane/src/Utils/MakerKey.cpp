/*
 * Holds one process-wide key path and reads named strings below it from HKEY_LOCAL_MACHINE's
 * 64-bit view; an empty key or a failed read gives an empty string.
 */
#include "Engine/Utils/MakerKey.h"

#include "Engine/Utils/Registry.h"

namespace
{
std::string& MakerKey()
{
    static std::string key;
    return key;
}
}  // namespace

void SetMakerKey(std::string key)
{
    MakerKey() = std::move(key);
}

const std::string& GetMakerKey()
{
    return MakerKey();
}

std::string ReadMakerValue(const char* name)
{
    std::string value;
    if (GetMakerKey().empty() ||
        FAILED(RegistryReadString(HKEY_LOCAL_MACHINE, GetMakerKey(), name, value, RegistryView::Force64)))
        return std::string();
    return value;
}
