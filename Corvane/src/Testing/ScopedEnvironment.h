// An environment variable of this process, and so of the programs it starts, for the life of the
// object; the value before comes back afterwards.
//   const CScopedEnvironment alsa("ALSA_CONFIG_PATH", captureSetUp);
#pragma once

#include <windows.h>

#include <string>

class CScopedEnvironment
{
public:
    CScopedEnvironment(const char* name, const char* value) : m_Name(name)
    {
        char previous[4096] = {};
        const DWORD length = GetEnvironmentVariableA(name, previous, sizeof(previous));
        m_bHadValue = length > 0 && length < sizeof(previous);
        m_Previous = previous;
        SetEnvironmentVariableA(name, value);
    }
    ~CScopedEnvironment() { SetEnvironmentVariableA(m_Name.c_str(), m_bHadValue ? m_Previous.c_str() : nullptr); }
    CScopedEnvironment(const CScopedEnvironment&) = delete;
    CScopedEnvironment& operator=(const CScopedEnvironment&) = delete;

private:
    std::string m_Name;
    std::string m_Previous;
    bool m_bHadValue = false;
};
