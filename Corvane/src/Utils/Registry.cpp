/*
 * Reads, writes and deletes values under a root key. Each call opens the subkey, acts on it, and
 * closes it again before returning. The chosen view adds a 64- or 32-bit flag to the access mask.
 * Reads first check the stored type and size. They write to the caller's destination only after
 * every step, the close included, has succeeded, so a failed read leaves the destination
 * unchanged. Each failure becomes E_FAIL.
 */
#include "Engine/Utils/Registry.h"

#include <vector>

namespace
{
// Force64 adds the 64-bit flag only when IsWow64 says true. Force32 adds the 32-bit flag
// unconditionally. Any other view leaves the mask as given.
REGSAM ViewMask(REGSAM access, RegistryView view)
{
    switch (view)
    {
    case RegistryView::Force64:
        return IsWow64() ? access | KEY_WOW64_64KEY : access;
    case RegistryView::Force32:
        return access | KEY_WOW64_32KEY;
    default:
        return access;
    }
}

// Closes the key and turns the close result into the call's result.
HRESULT CloseKey(HKEY key)
{
    return RegCloseKey(key) == ERROR_SUCCESS ? S_OK : E_FAIL;
}

// Queries a value's type and size; false when it is missing or of another type.
bool QueryValueOfType(HKEY key, const std::string& valueName, DWORD expectedType, DWORD& size)
{
    DWORD type = 0;
    size = 0;
    const LONG result = RegQueryValueExA(key, valueName.c_str(), nullptr, &type, nullptr, &size);
    return result == ERROR_SUCCESS && type == expectedType;
}
}  // namespace

// Both entry points are resolved by name. The answer is true only when both exist and the query
// succeeds and reports WOW64; every other path answers false.
bool IsWow64()
{
    const HMODULE kernel = GetModuleHandleA("kernel32");
    if (kernel == nullptr || GetProcAddress(kernel, "GetNativeSystemInfo") == nullptr)
        return false;
    using IsWow64ProcessFunction = BOOL(WINAPI*)(HANDLE, PBOOL);
    const auto isWow64Process = reinterpret_cast<IsWow64ProcessFunction>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "IsWow64Process")));
    if (isWow64Process == nullptr)
        return false;
    BOOL wow64 = FALSE;
    if (!isWow64Process(GetCurrentProcess(), &wow64))
        return false;
    return wow64 != FALSE;
}

// The first query only confirms a REG_DWORD exists. The second reads it into a local, and value
// takes that local only after the key closes successfully.
HRESULT RegistryReadDword(HKEY root, const std::string& subKey, const std::string& valueName, uint32_t& value,
                          RegistryView view)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, subKey.c_str(), 0, ViewMask(KEY_READ, view), &key) != ERROR_SUCCESS)
        return E_FAIL;
    DWORD size = 0;
    if (!QueryValueOfType(key, valueName, REG_DWORD, size))
    {
        RegCloseKey(key);
        return E_FAIL;
    }
    DWORD data = 0;
    // The first query left the stored size here; the second query needs the buffer's size as its
    // input instead.
    size = sizeof(data);
    if (RegQueryValueExA(key, valueName.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&data), &size) !=
        ERROR_SUCCESS)
    {
        RegCloseKey(key);
        return E_FAIL;
    }
    const HRESULT closed = CloseKey(key);
    if (SUCCEEDED(closed))
        value = data;
    return closed;
}

// The first query sizes the buffer from the stored byte count. A stored empty string has size
// zero, so the call returns S_OK without assigning value.
HRESULT RegistryReadString(HKEY root, const std::string& subKey, const std::string& valueName, std::string& value,
                           RegistryView view)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, subKey.c_str(), 0, ViewMask(KEY_READ, view), &key) != ERROR_SUCCESS)
        return E_FAIL;
    DWORD size = 0;
    if (!QueryValueOfType(key, valueName, REG_SZ, size))
    {
        RegCloseKey(key);
        return E_FAIL;
    }
    std::vector<char> data(size);
    if (RegQueryValueExA(key, valueName.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()), &size) !=
        ERROR_SUCCESS)
    {
        RegCloseKey(key);
        return E_FAIL;
    }
    if (FAILED(CloseKey(key)))
        return E_FAIL;
    // The stored text may lack its terminating zero: the returned size bounds it.
    if (size != 0)
        value.assign(data.data(), strnlen(data.data(), size));
    return S_OK;
}

// Creates the subkey if it is missing. Stores value's bytes as REG_SZ without a terminating zero,
// so an empty string stores no data. Once the set succeeds, the call returns S_OK whatever the
// flush and close report.
HRESULT RegistryWriteString(HKEY root, const std::string& subKey, const std::string& valueName,
                            const std::string& value, RegistryView view)
{
    HKEY key = nullptr;
    // The class parameter takes a non-const char pointer, hence a writable empty array.
    char emptyClass[] = "";
    if (RegCreateKeyExA(root, subKey.c_str(), 0, emptyClass, REG_OPTION_NON_VOLATILE,
                        ViewMask(KEY_SET_VALUE, view), nullptr, &key, nullptr) != ERROR_SUCCESS)
        return E_FAIL;
    if (RegSetValueExA(key, valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.data()),
                       static_cast<DWORD>(value.size())) != ERROR_SUCCESS)
    {
        RegCloseKey(key);
        return E_FAIL;
    }
    RegFlushKey(key);
    RegCloseKey(key);
    return S_OK;
}

// Fails when the subkey does not open or the value is absent; otherwise the close result decides
// the return.
HRESULT RegistryDeleteValue(HKEY root, const std::string& subKey, const std::string& valueName, RegistryView view)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, subKey.c_str(), 0, ViewMask(KEY_SET_VALUE, view), &key) != ERROR_SUCCESS)
        return E_FAIL;
    if (RegDeleteValueA(key, valueName.c_str()) != ERROR_SUCCESS)
    {
        RegCloseKey(key);
        return E_FAIL;
    }
    return CloseKey(key);
}
