// The open-file holder closes through the storage that opened it on every way out, and the whole
// file read tells a missing file, an empty one and one that cannot be read to its end apart.
#include "Engine/Storage/OpenFile.h"

#include "Engine/Storage/MainStorage.h"
#include "Engine/Storage/MemoryFile.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{
// A file whose reads always come up short.
class CUnreadableFile : public Storage::CMemoryFile
{
public:
    using CMemoryFile::CMemoryFile;
    // Always reporting zero bytes read makes ReadWholeFile treat the file as unreadable.
    int Read(void*, int) override { return 0; }
};

// Files over fixed texts; counts what is open.
class CTextStorage : public Storage::IStorage
{
public:
    // Every file handed out is counted in m_iOpen and freed by Close, so the count shows whether
    // each holder closed its file.
    Storage::IStorageFile* Open(const char* name) override
    {
        const auto found = m_Texts.find(name);
        if (found == m_Texts.end())
            return nullptr;
        ++m_iOpen;
        const int size = static_cast<int>(found->second.size());
        // Only this name gets the short-reading file.
        if (found->first == "unreadable.txt")
            return new CUnreadableFile(found->second.data(), size);
        return new Storage::CMemoryFile(found->second.data(), size);
    }
    void Close(Storage::IStorageFile* file) override
    {
        if (!file)
            return;
        --m_iOpen;
        delete file;
    }
    bool FindFiles(const char*, std::vector<std::string>*) override { return false; }

    int m_iOpen = 0;

private:
    const std::map<std::string, std::string> m_Texts = {
        {"text.txt", "pond"}, {"empty.txt", ""}, {"unreadable.txt", "lily"}};
};

TEST(OpenFile, ClosesThroughItsStorageOnEveryWayOut)
{
    CTextStorage storage;
    {
        const Storage::COpenFile file(&storage, "text.txt");
        ASSERT_TRUE(file);
        EXPECT_EQ(4, file->GetSize());
        EXPECT_EQ(1, storage.m_iOpen);
    }
    EXPECT_EQ(0, storage.m_iOpen) << "closed when the holder goes";

    // Moving into a holder that already has a file must close that file first, leaving one open.
    Storage::COpenFile first(&storage, "text.txt");
    Storage::COpenFile second(&storage, "empty.txt");
    first = std::move(second);
    EXPECT_EQ(1, storage.m_iOpen) << "the file held before is closed by the assignment";
    EXPECT_EQ(0, first->GetSize());
    first.Close();
    EXPECT_EQ(0, storage.m_iOpen);
    EXPECT_FALSE(first);

    // A missing name and a null storage both leave the holder empty.
    EXPECT_FALSE(Storage::COpenFile(&storage, "absent.txt"));
    EXPECT_FALSE(Storage::COpenFile(nullptr, "text.txt"));
}

TEST(OpenFile, ReadWholeFileFromTheMainStorage)
{
    CTextStorage storage;
    // The storage is added to the main storage only for this test and removed at its end, so
    // ReadWholeFile by name reaches it.
    Storage::GetMainStorage()->AddStorage(&storage, true);
    struct SCase
    {
        const char* pName;
        bool bFound;
        std::string strBytes;
    };
    const SCase cases[] = {
        {"text.txt", true, "pond"},
        {"empty.txt", true, ""},
        {"unreadable.txt", false, ""},
        {"absent.txt", false, ""},
    };
    for (const SCase& c : cases)
    {
        const std::optional<std::vector<char>> bytes = Storage::ReadWholeFile(c.pName);
        ASSERT_EQ(c.bFound, bytes.has_value()) << c.pName;
        if (bytes)
        {
            EXPECT_EQ(c.strBytes, std::string(bytes->begin(), bytes->end())) << c.pName;
        }
        // Also checked after the failing reads, where ReadWholeFile returns early while the holder
        // is still open.
        EXPECT_EQ(0, storage.m_iOpen) << c.pName << ": closed again";
    }
    Storage::GetMainStorage()->RemoveStorage(&storage);
}
}  // namespace
