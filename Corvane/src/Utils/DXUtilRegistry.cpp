// Registry values through an already open key, with defaults for what cannot be read.
#include "Engine/Utils/Registry.h"

#include <cstring>

namespace DXUtil
{
HRESULT ReadRegText(HKEY key, const char* name, char* buffer, DWORD bufferSize, const char* defaultText)
{
    if (!buffer || !bufferSize)
        return S_OK;
    DWORD size = bufferSize;
    if (RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS)
    {
        // The default is cut to the buffer rather than written past it.
        const char* text = defaultText ? defaultText : "";
        strncpy(buffer, text, bufferSize - 1);
        buffer[bufferSize - 1] = 0;
        return S_OK;
    }
    // A stored text need not end with a zero: the caller always gets a terminated one.
    buffer[size < bufferSize ? size : bufferSize - 1] = 0;
    return S_OK;
}

HRESULT WriteRegText(HKEY key, const char* name, const char* text)
{
    const DWORD length = DWORD(std::strlen(text) + 1);
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), length) == ERROR_SUCCESS
               ? S_OK
               : E_FAIL;
}

HRESULT ReadRegDword(HKEY key, const char* name, DWORD* value, DWORD defaultValue)
{
    DWORD size = sizeof(DWORD);
    if (RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS)
        *value = defaultValue;
    return S_OK;
}

HRESULT WriteRegDword(HKEY key, const char* name, DWORD value)
{
    return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value)) ==
                   ERROR_SUCCESS
               ? S_OK
               : E_FAIL;
}

HRESULT ReadRegGuid(HKEY key, const char* name, GUID* value, const GUID& defaultValue)
{
    DWORD size = sizeof(GUID);
    if (RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS)
        *value = defaultValue;
    return S_OK;
}

HRESULT WriteRegGuid(HKEY key, const char* name, const GUID& value)
{
    return RegSetValueExA(key, name, 0, REG_BINARY, reinterpret_cast<const BYTE*>(&value), sizeof(GUID)) ==
                   ERROR_SUCCESS
               ? S_OK
               : E_FAIL;
}
} // namespace DXUtil
