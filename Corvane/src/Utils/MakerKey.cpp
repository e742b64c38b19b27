#include "Engine/Utils/MakerKey.h"

#include "Engine/Utils/Registry.h"

std::string ReadMakerValue(const char* name)
{
    std::string value;
    if (FAILED(RegistryReadString(HKEY_LOCAL_MACHINE, kMakerKey, name, value, RegistryView::Force64)))
        return std::string();
    return value;
}
