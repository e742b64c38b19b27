/*
 * Tests CDiskStorage against a scratch folder that holds four files plus one file in a subfolder.
 * The tests cover root normalisation, opening by relative name, whole-name pattern search that
 * ignores case, short reads, GetData, modification times, and the refusal of files larger than
 * kLargestStorageFile. Each file the fixture opens is kept in m_Files, so it goes back through
 * Close when the test ends. Patterns are regular expressions, so a malformed one throws
 * std::regex_error.
 */
#include "Engine/Storage/DiskStorage.h"

#include "TestFolder.h"

#include "LogCapture.h"
#include "SecondsTaken.h"
#include "StorageFileText.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <regex>

namespace
{
using Storage::CDiskStorage;
using Storage::IStorageFile;
using Names = std::vector<std::string>;

Names Sorted(Names names)
{
    std::sort(names.begin(), names.end());
    return names;
}

class DiskStorageTest : public ::testing::Test
{
protected:
    DiskStorageTest() : m_Folder("DiskStorageFolder")
    {
        m_Folder.WriteFile("Box01.mend", "mend bytes");
        m_Folder.WriteFile("damping00.bin", "damping");
        m_Folder.WriteFile("Damping00.bin.bak", "backup");
        m_Folder.WriteFile("Water.XML", "<Effect/>");
        m_Folder.WriteFile("Sub\\inner.txt", "inner");
        m_Storage.SetRoot(m_Folder.GetPath().c_str());
    }

    // Opens through the storage and hands the file back to it at the end of the test.
    IStorageFile& Open(const char* name)
    {
        IStorageFile* const file = m_Storage.Open(name);
        EXPECT_NE(nullptr, file) << name;
        // The deleter hands the file back to m_Storage. m_Files is declared last, so it is
        // destroyed before the storage and the folder.
        m_Files.emplace_back(file, [this](IStorageFile* f) { m_Storage.Close(f); });
        return *file;
    }

    CTestFolder m_Folder;
    CDiskStorage m_Storage;
    std::vector<std::unique_ptr<IStorageFile, std::function<void(IStorageFile*)>>> m_Files;
};
}  // namespace

// A backslash is appended only when the folder does not already end with one; a trailing forward
// slash does not count.
TEST(CDiskStorage, SetRootEndsWithOneBackslash)
{
    const struct
    {
        const char* folder;
        const char* root;
    } cases[] = {
        {"Tangents", "Tangents\\"},
        {"Tangents\\", "Tangents\\"},
        {"C:\\Data\\Pond.textures", "C:\\Data\\Pond.textures\\"},
        {"a/b", "a/b\\"},
    };
    for (const auto& c : cases)
    {
        CDiskStorage storage;
        storage.SetRoot(c.folder);
        EXPECT_EQ(c.root, storage.GetRoot()) << c.folder;
    }
}

TEST_F(DiskStorageTest, OpensNamesUnderTheRootButNotFolders)
{
    EXPECT_EQ("mend bytes", ReadWholeStorageFile(Open("Box01.mend")));
    EXPECT_EQ("inner", ReadWholeStorageFile(Open("Sub\\inner.txt")));
    // Sub is a folder, so Open must answer nullptr for it, just as for a missing name.
    EXPECT_EQ(nullptr, m_Storage.Open("Sub"));
    EXPECT_EQ(nullptr, m_Storage.Open("missing.bin"));
    // Close accepts null, because deleting a null pointer does nothing.
    m_Storage.Close(nullptr);
}

TEST_F(DiskStorageTest, FindFilesMatchesWholeNamesWithoutRegardToCase)
{
    // The listing includes the . and .. entries and the Sub folder. A match needs the whole name:
    // "box01" finds nothing even though Box01.mend begins with it.
    const struct
    {
        const char* pattern;
        Names expected;
    } cases[] = {
        {".*", {".", "..", "Box01.mend", "Damping00.bin.bak", "Sub", "Water.XML", "damping00.bin"}},
        {"Damping...bin", {"damping00.bin"}},
        {".*\\.xml", {"Water.XML"}},
        {"box01", {}},
        {"nothing here", {}},
    };
    for (const auto& c : cases)
    {
        Names names;
        EXPECT_TRUE(m_Storage.FindFiles(c.pattern, &names)) << c.pattern;
        // Sorted because the test does not depend on the order in which the folder is listed.
        EXPECT_EQ(c.expected, Sorted(names)) << c.pattern;
    }
}

TEST_F(DiskStorageTest, FindFilesAppendsAndAnswersForTheFolder)
{
    // FindFiles appends to what the vector already holds.
    Names names = {"earlier"};
    EXPECT_TRUE(m_Storage.FindFiles("box01\\.MEND", &names));
    EXPECT_EQ((Names{"earlier", "Box01.mend"}), names);

    // With a null vector, the answer still says whether the folder could be listed, even when
    // nothing matches.
    EXPECT_TRUE(m_Storage.FindFiles("no such name", nullptr));

    CDiskStorage missing;
    missing.SetRoot("NoSuchFolder");
    Names untouched = {"earlier"};
    // A root that cannot be listed answers false and leaves the vector unchanged.
    EXPECT_FALSE(missing.FindFiles(".*", &untouched));
    EXPECT_FALSE(missing.FindFiles(".*", nullptr));
    EXPECT_EQ(Names{"earlier"}, untouched);

    EXPECT_THROW(m_Storage.FindFiles("(unclosed", &names), std::regex_error);
}

TEST_F(DiskStorageTest, ReadsReportShortReadsAndKeepTheirPosition)
{
    IStorageFile& file = Open("damping00.bin");  // 7 bytes
    char buffer[16] = {};
    EXPECT_EQ(0, file.Read(buffer, 0));
    EXPECT_EQ(0, file.Tell());

    file.Seek(3);
    EXPECT_EQ(7, file.GetSize());
    EXPECT_EQ(3, file.Tell());
    // Read answers the number of whole blocks fread finished. Reading 2 bytes from position 3 of
    // "damping" gives 1 and "pi". Reading 10 bytes from position 5 finds only 2 left, so it
    // answers 0 but still moves the position to 7.
    EXPECT_NE(0, file.Read(buffer, 2));
    EXPECT_EQ("pi", std::string(buffer, 2));
    EXPECT_EQ(0, file.Read(buffer, 10));
    EXPECT_EQ(7, file.Tell());
}

TEST_F(DiskStorageTest, GetDataLeavesThePositionAndReplacesTheBlock)
{
    IStorageFile& file = Open("Box01.mend");
    // GetData reads into its own block from the current position and then seeks back, so Tell is
    // still 0.
    const auto* whole = static_cast<const char*>(file.GetData(file.GetSize()));
    ASSERT_NE(nullptr, whole);
    EXPECT_EQ("mend bytes", std::string(whole, 10));
    EXPECT_EQ(0, file.Tell());

    file.Seek(5);
    // This second call frees the first block, so whole must not be used after it.
    const auto* tail = static_cast<const char*>(file.GetData(5));
    ASSERT_NE(nullptr, tail);
    EXPECT_EQ("bytes", std::string(tail, 5));
    EXPECT_EQ(5, file.Tell());
    // ReleaseData sets the block to null, so the second call has nothing left to free.
    file.ReleaseData();
    file.ReleaseData();
}

TEST_F(DiskStorageTest, ModificationTimeIsTheFilesLastChange)
{
    // 2020-01-02 03:04:05 UTC
    const int64_t when = 1577934245;
    // FILETIME counts 100-nanosecond ticks since 1601, and 11644473600 is the number of seconds
    // from then to 1970. This turns the Unix time into the ticks that SetFileTime takes.
    const ULONGLONG ticks = (static_cast<ULONGLONG>(when) + 11644473600ULL) * 10000000ULL;
    const FILETIME time = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    const std::string path = m_Folder.GetPath() + "\\Box01.mend";
    const HANDLE handle = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, handle);
    ASSERT_TRUE(SetFileTime(handle, nullptr, nullptr, &time));
    CloseHandle(handle);

    EXPECT_EQ(when, m_Storage.GetModificationTime("Box01.mend"));
    EXPECT_EQ(0, m_Storage.GetModificationTime("missing.bin"));
}

TEST_F(DiskStorageTest, FilesLargerThanAStorageFileHoldsAreRefusedWithALogLine)
{
    const struct
    {
        const char* what;
        int64_t size;
        bool served;
    } cases[] = {
        {"an empty file", 0, true},
        {"the largest file", Storage::kLargestStorageFile, true},
        {"one byte more", Storage::kLargestStorageFile + 1, false},
        {"4 GiB and 666 bytes", 4294967296LL + 666, false},
    };
    for (const auto& c : cases)
    {
        m_Folder.WriteSparseFile("Sparse.bin", "", c.size);
        const CLogCapture log;
        IStorageFile* file = nullptr;
        // Open is timed against kHostileInputSeconds, so sizing a huge file must finish quickly.
        EXPECT_LT(SecondsTaken([&] { file = m_Storage.Open("Sparse.bin"); }), kHostileInputSeconds) << c.what;
        EXPECT_EQ(c.served, file != nullptr) << c.what;
        if (file)
        {
            EXPECT_EQ(c.size, file->GetSize()) << c.what;
        }
        m_Storage.Close(file);
        // The refusal line holds the full path, root included, and the byte count. It is expected
        // exactly when the file is refused.
        const std::string refusal = "FAILED to open " + m_Storage.GetRoot() + "Sparse.bin: its " + std::to_string(c.size) +
                                    " bytes are more than a storage file can hold\n";
        EXPECT_EQ(!c.served, log.Contains(refusal)) << c.what << "\n" << log.Text();
    }
}
