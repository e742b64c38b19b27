// Single registry values for both programs. The Registry* functions open and close their own key,
// return S_OK or E_FAIL (never anything else), never log and leave the destination alone on failure.
// The use-64-bit-view flag selects the 64-bit view only for a 32-bit process on 64-bit Windows.
// The DXUtil family below works on a key the caller has open and reads with defaults.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// True when this process is a 32-bit one running on 64-bit Windows.
bool IsWow64();

HRESULT RegistryReadDword(HKEY root, const std::string& subKey, const std::string& valueName, uint32_t& value,
                          bool use64BitView);
// An empty REG_SZ value leaves the destination as it was; the text ends at the first zero byte.
HRESULT RegistryReadString(HKEY root, const std::string& subKey, const std::string& valueName, std::string& value,
                           bool use64BitView);
// Stores a REG_SZ value without a terminating zero, creating the key when needed.
HRESULT RegistryWriteString(HKEY root, const std::string& subKey, const std::string& valueName,
                            const std::string& value, bool use64BitView);
HRESULT RegistryDeleteValue(HKEY root, const std::string& subKey, const std::string& valueName, bool use64BitView);

namespace DXUtil
{
// Reads put the default in the destination on any failure and always return S_OK.
HRESULT ReadRegText(HKEY key, const char* name, char* buffer, DWORD bufferSize, const char* defaultText);
HRESULT WriteRegText(HKEY key, const char* name, const char* text);
HRESULT ReadRegDword(HKEY key, const char* name, DWORD* value, DWORD defaultValue);
HRESULT WriteRegDword(HKEY key, const char* name, DWORD value);
HRESULT ReadRegGuid(HKEY key, const char* name, GUID* value, const GUID& defaultValue);
HRESULT WriteRegGuid(HKEY key, const char* name, const GUID& value);
} // namespace DXUtil
