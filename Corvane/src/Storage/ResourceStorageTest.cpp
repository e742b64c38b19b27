/*
 * Checks a storage that serves resources built into the test program. Names open whatever their
 * case, a "#" and a number opens a resource by its numeric name, and FindFiles lists the names of
 * all resource types. Files hand out pointers into the resource itself, and reads stop at the
 * resource's end.
 */
#include "Engine/Storage/ResourceStorage.h"

#include "StorageFileText.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using Storage::CResourceStorage;
using Storage::IStorageFile;
using Names = std::vector<std::string>;

size_t Count(const Names& names, const std::string& name)
{
    return static_cast<size_t>(std::count(names.begin(), names.end(), name));
}
}  // namespace

TEST(CResourceStorage, OpensRcDataByNameWithoutRegardToCase)
{
    const struct
    {
        const char* name;
        const char* contents;  // null: no file
    } cases[] = {
        {"PONDWICK.SSS", "scene pack bytes"},
        {"Pondwick.SSS", "scene pack bytes"},
        {"pondwick.sss", "scene pack bytes"},
        {"diffuse.xml", "<Effect><Name>Diffuse</Name></Effect>"},
        {"#111", "one hundred eleven"},
        {"111", nullptr},
        {"106", nullptr},   // a resource of another type
        {"#106", nullptr},
        {"missing.xml", nullptr},
    };
    CResourceStorage storage;
    for (const auto& c : cases)
    {
        IStorageFile* const file = storage.Open(c.name);
        if (!c.contents)
        {
            EXPECT_EQ(nullptr, file) << c.name;
            // Close is called on the null from a failed Open as well, so Close has to accept null.
            storage.Close(file);
            continue;
        }
        ASSERT_NE(nullptr, file) << c.name;
        EXPECT_EQ(c.contents, ReadWholeStorageFile(*file)) << c.name;
        storage.Close(file);
    }
}

TEST(CResourceStorage, FindFilesListsNamesOfEveryResourceType)
{
    CResourceStorage storage;
    Names names = {"earlier"};
    EXPECT_TRUE(storage.FindFiles(".*\\.xml", &names));
    // Only the appended names are sorted, and "earlier" must stay first, which shows that
    // FindFiles appends rather than replaces.
    std::sort(names.begin() + 1, names.end());
    EXPECT_EQ((Names{"earlier", "DIFFUSE.XML", "WATERDEPTH.XML"}), names);

    Names all;
    EXPECT_TRUE(storage.FindFiles(".*", &all));
    // Numeric names are listed once each and without the "#" that Open needs.
    EXPECT_EQ(1u, Count(all, "111"));
    EXPECT_EQ(1u, Count(all, "106"));
    // SHARED.TXT counts twice because a name held by more than one resource is listed once for
    // each of them.
    EXPECT_EQ(2u, Count(all, "SHARED.TXT"));
    EXPECT_EQ(1u, Count(all, "PONDWICK.SSS"));

    Names untouched = {"earlier"};
    EXPECT_FALSE(storage.FindFiles("nothing.*here", &untouched));
    EXPECT_EQ(Names{"earlier"}, untouched);
    EXPECT_TRUE(storage.FindFiles("pondwick\\.sss", nullptr));
    // The pattern has to match the whole name, so "pondwick" alone matches nothing. With null
    // names the result still tells whether anything matched.
    EXPECT_FALSE(storage.FindFiles("pondwick", nullptr));
}

TEST(CResourceStorage, FilesReadInPlaceWithinTheResource)
{
    CResourceStorage storage;
    IStorageFile* const file = storage.Open("PONDWICK.SSS");  // "scene pack bytes"
    ASSERT_NE(nullptr, file);
    const void* const first = file->GetData(file->GetSize());
    ASSERT_NE(nullptr, first);
    file->ReleaseData();
    // The same pointer after ReleaseData shows that the data are read in place, not copied into a
    // buffer.
    EXPECT_EQ(first, file->GetData(4));

    char buffer[32] = {};
    EXPECT_NE(0, file->Read(buffer, 5));
    EXPECT_EQ("scene", std::string(buffer, 5));
    EXPECT_EQ(5, file->Tell());
    EXPECT_EQ(static_cast<const char*>(first) + 5, file->GetData(3));

    // Past the end nothing is read from beyond the resource.
    file->Seek(12);
    // From position 12 of the 16 bytes, a 10-byte read copies the last 4 bytes and moves to 16. It
    // still returns 0 because the read came up short.
    EXPECT_EQ(0, file->Read(buffer, 10));
    EXPECT_EQ("ytes", std::string(buffer, 4));
    EXPECT_EQ(16, file->Tell());
    EXPECT_EQ(nullptr, file->GetData(1));
    storage.Close(file);

    // Resources report a modification time of 0.
    EXPECT_EQ(0, storage.GetModificationTime("PONDWICK.SSS"));
}
