/*
 * Keeps named files as shared, read-only byte strings in a list and serves them through the
 * storage interface. Names match regardless of ASCII case, so adding a name that already exists
 * replaces its bytes and time in place. Open gives each caller a new memory file that holds its
 * own reference to the bytes. Replacing or removing a file therefore leaves files already open
 * still readable. Close deletes the file, and m_uOpenCount tracks how many are open.
 */
#include "MemoryStorage.h"

#include "Engine/Storage/MemoryFile.h"
#include "Engine/Storage/NamePattern.h"

#include <algorithm>
#include <cctype>

namespace
{
// A memory file that keeps its bytes alive.
class CHeldMemoryFile : public Storage::CMemoryFile
{
public:
    // The base reads data() and size() from the parameter before it is moved into m_pBytes. Base
    // classes are built before members, so this order holds.
    explicit CHeldMemoryFile(std::shared_ptr<const std::string> bytes)
        : CMemoryFile(bytes->data(), static_cast<int>(bytes->size())), m_pBytes(std::move(bytes))
    {
    }

private:
    std::shared_ptr<const std::string> m_pBytes;
};

bool SameName(const std::string& a, const std::string& b)
{
    // The sizes are compared first. Passing unsigned char values keeps std::tolower defined for
    // bytes above 127, and "Effects.XML" matches "effects.xml".
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}
}  // namespace

void CMemoryStorage::AddFile(const std::string& name, const std::string& bytes, int64_t modificationTime)
{
    auto content = std::make_shared<const std::string>(bytes);
    if (SFile* const file = Find(name))
    {
        file->pBytes = std::move(content);
        file->iModificationTime = modificationTime;
        return;
    }
    // Because AddFile replaces a name that already exists, the list holds at most one entry per
    // name regardless of case.
    m_Files.push_back({name, std::move(content), modificationTime});
}

void CMemoryStorage::RemoveFile(const std::string& name)
{
    // A name that is not present leaves the list unchanged.
    m_Files.erase(std::remove_if(m_Files.begin(), m_Files.end(), [&name](const SFile& file) { return SameName(file.strName, name); }),
                  m_Files.end());
}

void CMemoryStorage::SetModificationTime(const std::string& name, int64_t time)
{
    // An unknown name is ignored; no file is created for it.
    if (SFile* const file = Find(name))
        file->iModificationTime = time;
}

Storage::IStorageFile* CMemoryStorage::Open(const char* name)
{
    SFile* const file = Find(name);
    if (!file)
        return nullptr;
    ++m_uOpenCount;
    // Only the shared pointer is copied, not the bytes.
    return new CHeldMemoryFile(file->pBytes);
}

void CMemoryStorage::Close(Storage::IStorageFile* file)
{
    if (!file)
        return;
    // A null Close returns before this line, so it leaves the count unchanged.
    --m_uOpenCount;
    delete file;
}

bool CMemoryStorage::FindFiles(const char* pattern, std::vector<std::string>* names)
{
    return Storage::AppendMatchingNames(Storage::CNamePattern(pattern), m_Files, [](const SFile& file) -> const std::string& { return file.strName; },
                                        names);
}

int64_t CMemoryStorage::GetModificationTime(const char* name)
{
    const SFile* const file = Find(name);
    // A missing file reports the time 0, the same value a test can set on a file that does exist.
    return file ? file->iModificationTime : 0;
}

CMemoryStorage::SFile* CMemoryStorage::Find(const std::string& name)
{
    const auto found = std::find_if(m_Files.begin(), m_Files.end(), [&name](const SFile& file) { return SameName(file.strName, name); });
    return found == m_Files.end() ? nullptr : &*found;
}
