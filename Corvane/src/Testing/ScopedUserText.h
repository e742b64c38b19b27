// A text value under HKEY_CURRENT_USER for the life of the object, for tests that change the
// user's desktop or autorun values of this prefix; the value that was there before, or none,
// comes back afterwards. A null text removes the value meanwhile.
//   const CScopedUserText picture("Control Panel\\Desktop", "WallPaper", "C:\\pond.bmp");
#pragma once

#include <windows.h>

#include <string>

inline bool ReadUserText(const char* key, const char* name, std::string& text)
{
    char buffer[2048] = {};
    DWORD size = sizeof(buffer);
    if (RegGetValueA(HKEY_CURRENT_USER, key, name, RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS)
        return false;
    text = buffer;
    return true;
}

inline void WriteUserText(const char* key, const char* name, const char* text)
{
    HKEY opened = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &opened, nullptr) !=
        ERROR_SUCCESS)
        return;
    if (text)
        RegSetValueExA(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                       static_cast<DWORD>(lstrlenA(text) + 1));
    else
        RegDeleteValueA(opened, name);
    RegCloseKey(opened);
}

class CScopedUserText
{
public:
    CScopedUserText(const char* key, const char* name, const char* text) : m_strKey(key), m_strName(name)
    {
        m_bHadValue = ReadUserText(key, name, m_strPrevious);
        WriteUserText(key, name, text);
    }
    ~CScopedUserText()
    {
        WriteUserText(m_strKey.c_str(), m_strName.c_str(), m_bHadValue ? m_strPrevious.c_str() : nullptr);
    }
    CScopedUserText(const CScopedUserText&) = delete;
    CScopedUserText& operator=(const CScopedUserText&) = delete;

private:
    std::string m_strKey;
    std::string m_strName;
    std::string m_strPrevious;
    bool m_bHadValue = false;
};
