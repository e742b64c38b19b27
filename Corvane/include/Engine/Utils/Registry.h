// Single registry values for both programs. The Registry* functions open and close their own key,
// return S_OK or E_FAIL (never anything else), never log and leave the destination alone on failure.
// The view argument chooses the registry view; the older use-64-bit-view flag selects the 64-bit
// view only for a 32-bit process on 64-bit Windows.
// The DXUtil family below works on a key the caller has open and reads with defaults.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// True when this process is a 32-bit one running on 64-bit Windows.
bool IsWow64();

// Which registry view a call opens.
enum class RegistryView
{
    // The process's own view.
    Own,
    // The 64-bit view, also for a 32-bit process on 64-bit Windows (where the settings live).
    Force64,
    // The 32-bit view, also for a 64-bit process (where a 32-bit installer writes its entries).
    Force32,
};

// The view of the use-64-bit-view flag.
constexpr RegistryView ViewOfFlag(bool use64BitView)
{
    return use64BitView ? RegistryView::Force64 : RegistryView::Own;
}

HRESULT RegistryReadDword(HKEY root, const std::string& subKey, const std::string& valueName, uint32_t& value,
                          RegistryView view);
// An empty REG_SZ value leaves the destination as it was; the text ends at the first zero byte.
HRESULT RegistryReadString(HKEY root, const std::string& subKey, const std::string& valueName, std::string& value,
                           RegistryView view);
// Stores a REG_SZ value without a terminating zero, creating the key when needed.
HRESULT RegistryWriteString(HKEY root, const std::string& subKey, const std::string& valueName,
                            const std::string& value, RegistryView view);
HRESULT RegistryDeleteValue(HKEY root, const std::string& subKey, const std::string& valueName, RegistryView view);

inline HRESULT RegistryReadDword(HKEY root, const std::string& subKey, const std::string& valueName, uint32_t& value,
                                 bool use64BitView)
{
    return RegistryReadDword(root, subKey, valueName, value, ViewOfFlag(use64BitView));
}
inline HRESULT RegistryReadString(HKEY root, const std::string& subKey, const std::string& valueName,
                                  std::string& value, bool use64BitView)
{
    return RegistryReadString(root, subKey, valueName, value, ViewOfFlag(use64BitView));
}
inline HRESULT RegistryWriteString(HKEY root, const std::string& subKey, const std::string& valueName,
                                   const std::string& value, bool use64BitView)
{
    return RegistryWriteString(root, subKey, valueName, value, ViewOfFlag(use64BitView));
}
inline HRESULT RegistryDeleteValue(HKEY root, const std::string& subKey, const std::string& valueName,
                                   bool use64BitView)
{
    return RegistryDeleteValue(root, subKey, valueName, ViewOfFlag(use64BitView));
}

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
