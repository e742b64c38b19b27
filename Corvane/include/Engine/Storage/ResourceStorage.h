// The program's RT_RCDATA resources seen as a folder of files. Names are looked up without regard
// to case ("Pondwick.SSS" opens PONDWICK.SSS); "#111" selects the integer identifier 111. Files
// read straight from the resource memory mapped with the program.
#pragma once

#include "Engine/Storage/MemoryFile.h"

#include <windows.h>

namespace Storage
{
class CResourceFile : public CMemoryFile
{
public:
    CResourceFile(const void* data, int size, HGLOBAL resource) : CMemoryFile(data, size), m_hResource(resource) {}
    ~CResourceFile() override;

private:
    HGLOBAL m_hResource;
};

class CResourceStorage : public IStorage
{
public:
    // Serves the resources of the program's own executable.
    CResourceStorage() = default;

    IStorageFile* Open(const char* name) override;
    void Close(IStorageFile* file) override;
    // Lists the names of every resource type, not only RT_RCDATA (integer identifiers as decimal
    // text, without "#"), so a listed name need not open. True when at least one name matched.
    bool FindFiles(const char* pattern, std::vector<std::string>* names) override;

private:
    void ListResourceNames();

    HMODULE m_hModule = nullptr;
    // Filled by the first FindFiles that finds it empty, never refreshed.
    std::vector<std::string> m_Names;
};
}  // namespace Storage
