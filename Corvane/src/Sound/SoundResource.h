// The program resource a sound names: RCDATA by number, or by name when the number is 0. A sound
// that is both built in and present as a file is read from the resource.
#pragma once

#include <cstdint>
#include <string>

struct SSoundResource
{
    const uint8_t* pBytes = nullptr;
    uint32_t uSize = 0;
};

enum class ESoundResource
{
    Missing,     // no such resource: the name is opened as a file
    Unreadable,  // it exists, but its bytes cannot be loaded
    Found,
};

ESoundResource FindSoundResource(uint16_t resourceId, const std::string& name, SSoundResource& resource);
