// Single registry values for both programs. Every function opens and closes its own key, returns
// S_OK or E_FAIL (never anything else), never logs and leaves the destination alone on failure.
// The use-64-bit-view flag selects the 64-bit view only for a 32-bit process on 64-bit Windows.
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
