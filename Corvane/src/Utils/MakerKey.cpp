#include "Engine/Utils/MakerKey.h"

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
