#include "Engine/Storage/DiskStorage.h"

#include "Engine/Utils/FileSize.h"
#include "Engine/Utils/Log.h"
#include "Engine/Storage/NamePattern.h"

#include <windows.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Storage
{
namespace
{
// A disk file is served only when its whole size can be told through the int of the interface.
bool HasServableSize(FILE* stream, const std::string& path)
{
    const int64_t size = GetStreamSize(stream);
    if (size < 0)
        LogPrint(GlobalLog, "FAILED to open %s: its size cannot be read\n", path.c_str());
    else if (size > kLargestStorageFile)
        LogPrint(GlobalLog, "FAILED to open %s: its %lld bytes are more than a storage file can hold\n", path.c_str(),
                 static_cast<long long>(size));
    return size >= 0 && size <= kLargestStorageFile;
}
}  // namespace

CDiskFile::~CDiskFile()
{
    fclose(m_pStream);
    free(m_pData);
}

int CDiskFile::GetSize()
{
    // The storage opened no file larger than an int holds; one grown since is cut to that.
    const int64_t size = GetStreamSize(m_pStream);
    return static_cast<int>(size < 0 ? 0 : std::min(size, kLargestStorageFile));
}

int CDiskFile::Read(void* buffer, int count)
{
    if (count <= 0)
        return 0;
    return static_cast<int>(fread(buffer, static_cast<size_t>(count), 1, m_pStream));
}

int CDiskFile::Tell()
{
    return static_cast<int>(ftell(m_pStream));
}

void CDiskFile::Seek(int position)
{
    fseek(m_pStream, position, SEEK_SET);
}

const void* CDiskFile::GetData(int count)
{
    if (count < 0)
        return nullptr;
    // Bytes past a short read stay as malloc left them; callers ask for what the file holds.
    void* const block = malloc(count > 0 ? static_cast<size_t>(count) : 1);
    free(m_pData);
    m_pData = block;
    if (!block)
        return nullptr;
    const int position = Tell();
    Read(block, count);
    Seek(position);
    return block;
}

void CDiskFile::ReleaseData()
{
    free(m_pData);
    m_pData = nullptr;
}

void CDiskStorage::SetRoot(const char* folder)
{
    m_strRoot = folder;
    if (!m_strRoot.empty() && m_strRoot.back() != '\\')
        m_strRoot += '\\';
}

IStorageFile* CDiskStorage::Open(const char* name)
{
    const std::string path = m_strRoot + name;
    FILE* const stream = fopen(path.c_str(), "rb");
    if (!stream)
        return nullptr;
    if (!HasServableSize(stream, path))
    {
        fclose(stream);
        return nullptr;
    }
    return new CDiskFile(stream);
}

void CDiskStorage::Close(IStorageFile* file)
{
    delete file;
}

bool CDiskStorage::FindFiles(const char* pattern, std::vector<std::string>* names)
{
    const CNamePattern namePattern(pattern);
    WIN32_FIND_DATAA entry = {};
    const HANDLE listing = FindFirstFileA((m_strRoot + "*").c_str(), &entry);
    if (listing == INVALID_HANDLE_VALUE)
        return false;
    if (names)
    {
        do
        {
            if (namePattern.Matches(entry.cFileName))
                names->push_back(entry.cFileName);
        } while (FindNextFileA(listing, &entry));
    }
    FindClose(listing);
    return true;
}

int64_t CDiskStorage::GetModificationTime(const char* name)
{
    // Looked up under the root like Open, so the answer is about the file that Open would give.
    struct _stat64 status;
    memset(&status, 0, sizeof(status));
    if (_stat64((m_strRoot + name).c_str(), &status) != 0)
        return 0;
    return static_cast<int64_t>(status.st_mtime);
}

IStorageFile* CNameFilteredDiskStorage::Open(const char* name)
{
    return m_pAccepts(name) ? CDiskStorage::Open(name) : nullptr;
}

bool CNameFilteredDiskStorage::FindFiles(const char* pattern, std::vector<std::string>* names)
{
    std::vector<std::string> found;
    if (!CDiskStorage::FindFiles(pattern, names ? &found : nullptr))
        return false;
    for (const std::string& name : found)
    {
        if (m_pAccepts(name))
            names->push_back(name);
    }
    return true;
}

int64_t CNameFilteredDiskStorage::GetModificationTime(const char* name)
{
    return m_pAccepts(name) ? CDiskStorage::GetModificationTime(name) : 0;
}
}  // namespace Storage
