/*
 * Registry helpers for tests. CCleanProductRegistry deletes the product key, its uninstall entries
 * and its Run value both when it is made and when it goes, so each test starts and ends without
 * them. The read and write helpers open the key path on every call. CWriteProtectedKey denies
 * writing to one key for its lifetime and then puts back the access list it saved.
 */
#include "TestRegistry.h"

#include <sddl.h>

#include <vector>

const char kProductKey[] = "Software\\Brightmoor\\Pondwick 3D Screensaver";
const char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

namespace
{
void ClearProductRegistry()
{
    // Everything is removed under HKEY_LOCAL_MACHINE except the Run value, which is removed from
    // the current user's Run key.
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, kProductKey);
    for (const char* entry : {"\\Pondwick 3D Screensaver_is1", "\\Pondwick 3D Screensaver and Animated Wallpaper_is1"})
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, (std::string(kUninstallKey) + entry).c_str());
    HKEY run = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kRunKey, 0, KEY_SET_VALUE, &run) == ERROR_SUCCESS)
    {
        RegDeleteValueA(run, "BrightmoorAnimatedWallpaper");
        RegCloseKey(run);
    }
}
}  // namespace

CCleanProductRegistry::CCleanProductRegistry()
{
    ClearProductRegistry();
}

CCleanProductRegistry::~CCleanProductRegistry()
{
    ClearProductRegistry();
}

void WriteRegistryText(HKEY root, const std::string& key, const char* name, const std::string& text)
{
    HKEY handle = nullptr;
    // The key path is created when missing; if the create fails, nothing is written and nothing is
    // reported.
    if (RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle, nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExA(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()), static_cast<DWORD>(text.size()));
    RegCloseKey(handle);
}

void WriteRegistryDword(HKEY root, const std::string& key, const char* name, DWORD value)
{
    HKEY handle = nullptr;
    if (RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle, nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExA(handle, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    RegCloseKey(handle);
}

std::string ReadRegistryText(HKEY root, const std::string& key, const char* name)
{
    std::vector<char> data(16384);
    DWORD size = static_cast<DWORD>(data.size() - 1);
    // Any value type is read raw, with environment strings left unexpanded. A missing value reads
    // as "<missing>", so tests can tell it apart from an empty text.
    if (RegGetValueA(root, key.c_str(), name, RRF_RT_ANY | RRF_NOEXPAND, nullptr, data.data(), &size) != ERROR_SUCCESS)
        return "<missing>";
    // strnlen stops at the first null or at the returned size, so data stored with or without a
    // terminator gives the same text.
    return std::string(data.data(), strnlen(data.data(), size));
}

CWriteProtectedKey::CWriteProtectedKey(HKEY root, const std::string& key)
{
    // Only READ_CONTROL and WRITE_DAC are requested, which is what reading and replacing the
    // access list needs. If the create fails, m_hKey stays null and the destructor does nothing.
    if (RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, READ_CONTROL | WRITE_DAC, nullptr, &m_hKey, nullptr) !=
        ERROR_SUCCESS)
    {
        m_hKey = nullptr;
        return;
    }
    DWORD size = 0;
    // The first call only asks for the size. The list is kept for the destructor, or left empty
    // when it cannot be read.
    RegGetKeySecurity(m_hKey, DACL_SECURITY_INFORMATION, nullptr, &size);
    m_Original.resize(size);
    if (size == 0 ||
        RegGetKeySecurity(m_hKey, DACL_SECURITY_INFORMATION, m_Original.data(), &size) != ERROR_SUCCESS)
        m_Original.clear();
    // Everyone is refused setting values (2) and making sub-keys (4), and allowed the rest.
    PSECURITY_DESCRIPTOR security = nullptr;
    if (ConvertStringSecurityDescriptorToSecurityDescriptorA("D:P(D;;0x6;;;WD)(A;;GA;;;WD)", SDDL_REVISION_1,
                                                             &security, nullptr))
    {
        RegSetKeySecurity(m_hKey, DACL_SECURITY_INFORMATION, security);
        LocalFree(security);
    }
}

CWriteProtectedKey::~CWriteProtectedKey()
{
    if (m_hKey == nullptr)
        return;
    // The saved list is restored when there is one. Otherwise the key gets a protected list that
    // allows everyone full access.
    if (!m_Original.empty())
    {
        RegSetKeySecurity(m_hKey, DACL_SECURITY_INFORMATION, m_Original.data());
    }
    else
    {
        PSECURITY_DESCRIPTOR security = nullptr;
        if (ConvertStringSecurityDescriptorToSecurityDescriptorA("D:P(A;;GA;;;WD)", SDDL_REVISION_1, &security,
                                                                 nullptr))
        {
            RegSetKeySecurity(m_hKey, DACL_SECURITY_INFORMATION, security);
            LocalFree(security);
        }
    }
    RegCloseKey(m_hKey);
}
