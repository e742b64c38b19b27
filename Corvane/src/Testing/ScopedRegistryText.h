// A text value under HKEY_LOCAL_MACHINE (64-bit view) for the life of the object, for tests that
// set the maker's or the product's values; the value that was there before, or none, comes back
// afterwards. A null text removes the value meanwhile.
//   const CScopedRegistryText cap("Software\\Brightmoor", "CustomFPSLimit", "12");
#pragma once

#include "Engine/Utils/Registry.h"

#include <string>

class CScopedRegistryText
{
public:
    CScopedRegistryText(const char* key, const char* name, const char* text) : m_Key(key), m_Name(name)
    {
        m_bHadValue = SUCCEEDED(RegistryReadString(HKEY_LOCAL_MACHINE, m_Key, m_Name, m_Previous, true));
        if (text)
            RegistryWriteString(HKEY_LOCAL_MACHINE, m_Key, m_Name, text, true);
        else
            RegistryDeleteValue(HKEY_LOCAL_MACHINE, m_Key, m_Name, true);
    }
    ~CScopedRegistryText()
    {
        if (m_bHadValue)
            RegistryWriteString(HKEY_LOCAL_MACHINE, m_Key, m_Name, m_Previous, true);
        else
            RegistryDeleteValue(HKEY_LOCAL_MACHINE, m_Key, m_Name, true);
    }
    CScopedRegistryText(const CScopedRegistryText&) = delete;
    CScopedRegistryText& operator=(const CScopedRegistryText&) = delete;

private:
    std::string m_Key;
    std::string m_Name;
    std::string m_Previous;
    bool m_bHadValue = false;
};

