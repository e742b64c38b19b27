// Test support for the registry values that the settings program reads and writes: the product's
// key, the installer's entries and the autorun value, prepared and read back.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The product's key, the installer's entries and the autorun value, removed when the object is
// made and again when it goes.
class CCleanProductRegistry
{
public:
    CCleanProductRegistry();
    CCleanProductRegistry(const CCleanProductRegistry&) = delete;
    CCleanProductRegistry& operator=(const CCleanProductRegistry&) = delete;
    ~CCleanProductRegistry();
};

extern const char kProductKey[];
extern const char kRunKey[];
extern const char kUninstallKey[];

void WriteRegistryText(HKEY root, const std::string& key, const char* name, const std::string& text);
void WriteRegistryDword(HKEY root, const std::string& key, const char* name, DWORD value);
// The stored text up to its first zero; "<missing>" when the value is not there.
std::string ReadRegistryText(HKEY root, const std::string& key, const char* name);

// A key that stays readable but closed to writing (values and sub-keys) while the object lives;
// made when missing. Its own access rules come back when the object goes.
class CWriteProtectedKey
{
public:
    CWriteProtectedKey(HKEY root, const std::string& key);
    CWriteProtectedKey(const CWriteProtectedKey&) = delete;
    CWriteProtectedKey& operator=(const CWriteProtectedKey&) = delete;
    ~CWriteProtectedKey();

private:
    HKEY m_hKey = nullptr;
    std::vector<BYTE> m_Original;
};
