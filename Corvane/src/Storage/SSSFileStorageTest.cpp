#include "Engine/Storage/SSSFileStorage.h"

#include "Engine/Storage/DiskStorage.h"

#include "TestFolder.h"

#include "StorageFileText.h"

#include <gtest/gtest.h>

namespace
{
using Storage::CDiskStorage;
using Storage::CSSSFileStorage;
using Storage::IStorageFile;
using Names = std::vector<std::string>;

struct TPackEntry
{
    std::string name;
    std::string type;
    std::string data;
};

void AppendNumber(std::string& out, uint32_t value, int width)
{
    for (int i = 0; i < width; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void AppendText(std::string& out, const std::string& text)
{
    AppendNumber(out, static_cast<uint32_t>(text.size()), 2);
    out += text;
}

// Lays out a pack file: the directory first, then each entry's data in directory order.
std::string MakePack(const std::vector<TPackEntry>& entries)
{
    size_t directorySize = 2;
    for (const TPackEntry& entry : entries)
        directorySize += 2 + entry.name.size() + 2 + entry.type.size() + 8;
    std::string directory;
    std::string data;
    AppendNumber(directory, static_cast<uint32_t>(entries.size()), 2);
    for (const TPackEntry& entry : entries)
    {
        AppendText(directory, entry.name);
        AppendText(directory, entry.type);
        AppendNumber(directory, static_cast<uint32_t>(4 + directorySize + data.size()), 4);
        AppendNumber(directory, static_cast<uint32_t>(entry.data.size()), 4);
        AppendNumber(data, static_cast<uint32_t>(entry.data.size()), 4);
        data += entry.data;
    }
    std::string pack;
    AppendNumber(pack, static_cast<uint32_t>(directory.size()), 4);
    return pack + directory + data;
}

class SSSFileStorageTest : public ::testing::Test
{
protected:
    SSSFileStorageTest() : m_Folder("SSSFileStorageFolder") { m_Disk.SetRoot(m_Folder.GetPath().c_str()); }

    CSSSFileStorage& OpenPack(const std::string& bytes)
    {
        m_Folder.WriteFile("scene.pack", bytes);
        EXPECT_TRUE(m_Pack.OpenPack(&m_Disk, "scene.pack"));
        return m_Pack;
    }

    // The entry's contents, or "(none)" when the key does not open.
    std::string Contents(const char* key)
    {
        IStorageFile* const file = m_Pack.Open(key);
        if (!file)
            return "(none)";
        const std::string bytes = ReadWholeStorageFile(*file);
        m_Pack.Close(file);
        return bytes;
    }

    CTestFolder m_Folder;
    CDiskStorage m_Disk;
    CSSSFileStorage m_Pack;
};
}  // namespace

TEST_F(SSSFileStorageTest, EntriesOpenUnderTheKeyOfTheirTypeCode)
{
    OpenPack(MakePack({
        {"Stone01", "M", "stone material"},
        {"Camera01", "C", "camera"},
        {"Box01", "GO", "box"},
        {"Sun", "L", "light"},
        {"Scene", "Env", "environment"},
        {"Odd", "X", "odd"},
        {"Lower", "m", "lower"},
        {"Empty", "M", ""},
    }));
    const struct
    {
        const char* key;
        const char* contents;
    } cases[] = {
        {"Stone01+material", "stone material"},
        {"Camera01+camera", "camera"},
        {"Box01+object", "box"},
        {"Sun+light", "light"},
        {"Scene+environment", "environment"},
        {"Odd", "odd"},
        {"Lower", "lower"},
        {"Empty+material", ""},
        {"Stone01", "(none)"},
        {"stone01+material", "(none)"},
        {"Lower+material", "(none)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.contents, Contents(c.key)) << c.key;
}

TEST_F(SSSFileStorageTest, FindFilesListsKeysInKeyOrder)
{
    OpenPack(MakePack({{"Water", "M", "w"}, {"Camera01", "C", "c"}, {"Stone01", "M", "s"}}));
    Names names = {"earlier"};
    EXPECT_TRUE(m_Pack.FindFiles(".*\\+MATERIAL", &names));
    EXPECT_EQ((Names{"earlier", "Stone01+material", "Water+material"}), names);
    EXPECT_TRUE(m_Pack.FindFiles(".*\\+material", nullptr));
    EXPECT_FALSE(m_Pack.FindFiles(".*\\+light", nullptr));
    Names untouched;
    EXPECT_FALSE(m_Pack.FindFiles(".*\\+light", &untouched));
    EXPECT_TRUE(untouched.empty());
}

TEST_F(SSSFileStorageTest, ARepeatedKeyKeepsItsLastEntry)
{
    OpenPack(MakePack({{"Stone01", "M", "first"}, {"Stone01", "M", "second"}}));
    EXPECT_EQ("second", Contents("Stone01+material"));
}

TEST_F(SSSFileStorageTest, EntryFilesHoldIndependentCopies)
{
    OpenPack(MakePack({{"A", "M", "alpha"}, {"B", "M", "beta"}}));
    IStorageFile* const first = m_Pack.Open("A+material");
    IStorageFile* const second = m_Pack.Open("B+material");
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    char buffer[8] = {};
    EXPECT_NE(0, first->Read(buffer, 2));
    EXPECT_EQ(2, first->Tell());
    EXPECT_EQ(0, second->Tell());
    m_Pack.Close(first);
    EXPECT_EQ("beta", ReadWholeStorageFile(*second));
    EXPECT_EQ("beta", std::string(static_cast<const char*>(second->GetData(0)) - 4, 4));
    m_Pack.Close(second);
}

TEST_F(SSSFileStorageTest, MissingOrDamagedPacksServeNothing)
{
    CSSSFileStorage missing;
    EXPECT_FALSE(missing.OpenPack(&m_Disk, "no.pack"));
    EXPECT_EQ(nullptr, missing.Open("A+material"));
    EXPECT_FALSE(missing.FindFiles(".*", nullptr));

    const std::string good = MakePack({{"A", "M", "alpha"}, {"B", "M", "beta"}});
    const struct
    {
        const char* what;
        std::string bytes;
        const char* a;
        const char* b;
    } cases[] = {
        {"empty file", "", "(none)", "(none)"},
        {"directory size past the end", std::string("\xff\xff\x00\x00", 4) + good.substr(4), "(none)", "(none)"},
        {"last entry's data cut", good.substr(0, good.size() - 1), "alpha", "(none)"},
        {"count beyond the entries", good.substr(0, 4) + "\x03" + good.substr(5), "alpha", "beta"},
    };
    for (const auto& c : cases)
    {
        CSSSFileStorage pack;
        m_Folder.WriteFile("damaged.pack", c.bytes);
        EXPECT_TRUE(pack.OpenPack(&m_Disk, "damaged.pack")) << c.what;
        for (const auto& [key, expected] : {std::pair{"A+material", c.a}, std::pair{"B+material", c.b}})
        {
            IStorageFile* const file = pack.Open(key);
            EXPECT_EQ(expected, file ? ReadWholeStorageFile(*file) : "(none)") << c.what << " " << key;
            pack.Close(file);
        }
    }
}
