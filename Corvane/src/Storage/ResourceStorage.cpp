/*
 * Serves the resources of a module as storage files. Open finds a resource by name, loads it and
 * wraps its bytes in a CResourceFile that frees the resource when deleted. FindFiles matches a
 * pattern against a list of resource names, gathered once by walking every resource type.
 */
#include "Engine/Storage/ResourceStorage.h"

#include "Engine/Storage/NamePattern.h"

namespace Storage
{
namespace
{
struct TNameListing
{
    HMODULE module;
    std::vector<std::string>* names;
};

BOOL CALLBACK AddResourceName(HMODULE, LPCSTR, LPSTR name, LONG_PTR parameter)
{
    auto* const names = reinterpret_cast<std::vector<std::string>*>(parameter);
    // A resource with a numeric id is listed by the decimal text of that id.
    if (IS_INTRESOURCE(name))
    {
        char number[16];
        snprintf(number, sizeof(number), "%u", static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(name)));
        names->push_back(number);
    }
    else
    {
        names->push_back(name);
    }
    return TRUE;
}

BOOL CALLBACK ListResourceType(HMODULE, LPSTR type, LONG_PTR parameter)
{
    const auto* const listing = reinterpret_cast<const TNameListing*>(parameter);
    EnumResourceNamesA(listing->module, type, AddResourceName, reinterpret_cast<LONG_PTR>(listing->names));
    return TRUE;
}
}  // namespace

CResourceFile::~CResourceFile()
{
    FreeResource(m_hResource);
}

IStorageFile* CResourceStorage::Open(const char* name)
{
    const HRSRC info = FindResourceA(m_hModule, name, MAKEINTRESOURCEA(10));  // RT_RCDATA
    if (!info)
        return nullptr;
    const HGLOBAL resource = LoadResource(m_hModule, info);
    if (!resource)
        return nullptr;
    return new CResourceFile(LockResource(resource), static_cast<int>(SizeofResource(m_hModule, info)), resource);
}

void CResourceStorage::Close(IStorageFile* file)
{
    delete file;
}

void CResourceStorage::ListResourceNames()
{
    TNameListing listing = {m_hModule, &m_Names};
    EnumResourceTypesA(m_hModule, ListResourceType, reinterpret_cast<LONG_PTR>(&listing));
}

bool CResourceStorage::FindFiles(const char* pattern, std::vector<std::string>* names)
{
    // The pattern is built before any listing, so a bad pattern throws before the module is
    // walked.
    const CNamePattern namePattern(pattern);
    // The list is built on first use. A module with no resources leaves it empty, so the module is
    // walked again on each call.
    if (m_Names.empty())
        ListResourceNames();
    return AppendMatchingNames(namePattern, m_Names, [](const std::string& name) -> const std::string& { return name; }, names);
}
}  // namespace Storage
