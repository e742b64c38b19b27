/*
 * Tests the pack storage against pack files built in a test folder. MakePack lays out the
 * directory and data and can plant wrong offsets or sizes for chosen entries. The fixture writes
 * those bytes to disk and opens them through a disk storage. Cases cover keys built from type
 * codes, listing order, repeated keys, independent copies, and the refusal of damaged packs and
 * entries, each checked against its exact log line. Hostile sizes are also timed so that refusing
 * them stays quick.
 */
#include "Engine/Storage/SSSFileStorage.h"

#include "Engine/Storage/DiskStorage.h"

#include "TestFolder.h"

#include "LogCapture.h"
#include "SecondsTaken.h"
#include "StorageFileText.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
using Storage::CDiskStorage;
using Storage::CSSSFileStorage;
using Storage::IStorageFile;
using Names = std::vector<std::string>;

// One entry to lay out: the name and type go into the directory and the data into the data area.
struct TPackEntry
{
    std::string name;
    std::string type;
    std::string data;
};

// Writes value low byte first in width bytes, matching how the pack reads numbers; e.g. 30 in 2
// bytes gives 1E 00.
void AppendNumber(std::string& out, uint32_t value, int width)
{
    for (int i = 0; i < width; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A u16 length followed by the bytes, the form ReadText expects.
void AppendText(std::string& out, const std::string& text)
{
    AppendNumber(out, static_cast<uint32_t>(text.size()), 2);
    out += text;
}

// Lays out a pack file: the directory first, then each entry's data in directory order. The
// directory gives the offsets and sizes listed for an entry's index instead of where its data are
// and how long they are.
std::string MakePack(const std::vector<TPackEntry>& entries, const std::map<size_t, uint32_t>& offsets = {},
                     const std::map<size_t, uint32_t>& sizes = {})
{
    // The count field plus, per entry, two length prefixes, the name, the type and the two u32
    // fields. For entries A and B of code M that is 2 + 14 + 14 = 30.
    size_t directorySize = 2;
    for (const TPackEntry& entry : entries)
        directorySize += 2 + entry.name.size() + 2 + entry.type.size() + 8;
    std::string directory;
    std::string data;
    AppendNumber(directory, static_cast<uint32_t>(entries.size()), 2);
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const TPackEntry& entry = entries[i];
        const auto offset = offsets.find(i);
        const auto size = sizes.find(i);
        AppendText(directory, entry.name);
        AppendText(directory, entry.type);
        // By default an entry's data start after the size field, the directory and the blocks
        // before it: A at 4 + 30 = 34, and B at 34 + 9 = 43.
        AppendNumber(directory, offset != offsets.end() ? offset->second : static_cast<uint32_t>(4 + directorySize + data.size()), 4);
        AppendNumber(directory, size != sizes.end() ? size->second : static_cast<uint32_t>(entry.data.size()), 4);
        // Each data block carries its own length, which Open compares with the directory's size
        // field.
        AppendNumber(data, static_cast<uint32_t>(entry.data.size()), 4);
        data += entry.data;
    }
    std::string pack;
    // The directory size leads the file, so the directory is read from offset 4.
    AppendNumber(pack, static_cast<uint32_t>(directory.size()), 4);
    return pack + directory + data;
}

class SSSFileStorageTest : public ::testing::Test
{
protected:
    // The disk storage is rooted at the test folder, so packs are opened by their bare file name.
    SSSFileStorageTest() : m_Folder("SSSFileStorageFolder") { m_Disk.SetRoot(m_Folder.GetPath().c_str()); }

    // Every call rewrites scene.pack and reopens the same storage, which drops whatever the
    // previous pack served.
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

    // The folder is built before the disk storage is rooted in it and outlives the pack that reads
    // from it.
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
    // Code "X" is unknown and "m" differs in case from "M", so both keep bare names. Keys match
    // exactly, so the bare or lower-case name of a typed entry opens nothing. An empty entry opens
    // with empty contents.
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
    // The pattern ignores case while the listing keeps each key's own case and key order, appended
    // after the name already there.
    EXPECT_TRUE(m_Pack.FindFiles(".*\\+MATERIAL", &names));
    EXPECT_EQ((Names{"earlier", "Stone01+material", "Water+material"}), names);
    EXPECT_TRUE(m_Pack.FindFiles(".*\\+material", nullptr));
    EXPECT_FALSE(m_Pack.FindFiles(".*\\+light", nullptr));
    Names untouched;
    // With no match FindFiles returns false and adds nothing.
    EXPECT_FALSE(m_Pack.FindFiles(".*\\+light", &untouched));
    EXPECT_TRUE(untouched.empty());
}

TEST_F(SSSFileStorageTest, ARepeatedKeyKeepsItsLastEntry)
{
    // Both entries get the key Stone01+material, and the later one replaces the earlier in the
    // directory.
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
    // Reading from one file moves only that file's own position.
    EXPECT_NE(0, first->Read(buffer, 2));
    EXPECT_EQ(2, first->Tell());
    EXPECT_EQ(0, second->Tell());
    // Closing the first file frees only its buffer, so the second still reads whole.
    m_Pack.Close(first);
    EXPECT_EQ("beta", ReadWholeStorageFile(*second));
    // After the whole read the position sits at 4, so GetData(0) points at the end, and stepping
    // back 4 bytes reaches the start of the copy.
    EXPECT_EQ("beta", std::string(static_cast<const char*>(second->GetData(0)) - 4, 4));
    m_Pack.Close(second);
}

TEST_F(SSSFileStorageTest, MissingPacksServeNothingWithoutALogLine)
{
    const CLogCapture log;
    CSSSFileStorage missing;
    // A file that does not exist fails quietly and the log stays empty.
    EXPECT_FALSE(missing.OpenPack(&m_Disk, "no.pack"));
    EXPECT_EQ(nullptr, missing.Open("A+material"));
    EXPECT_FALSE(missing.FindFiles(".*", nullptr));
    EXPECT_EQ("", log.Text());
}

TEST_F(SSSFileStorageTest, FilesThatHoldNoPackAreRefusedWithALogLine)
{
    const std::string good = MakePack({{"A", "M", "alpha"}, {"B", "M", "beta"}});  // a directory of 30 bytes
    // Turns the 30-byte directory into 31 bytes. The low size byte becomes 1F, the 30 directory
    // bytes are kept, and a zero byte is inserted before the data, so one byte is left after the
    // two entries.
    const std::string longer = std::string("\x1f", 1) + good.substr(1, 33) + '\0' + good.substr(34);
    // A single byte is under the 6-byte minimum. The text's first four characters read as a size
    // far past its end. FF FF 00 00 gives 65535 against the 51-byte good pack. A size of 1 leaves
    // no room for the 2-byte count, and a count of 3 makes the reader run out on the third entry.
    const struct
    {
        const char* what;
        std::string bytes;
        const char* logLine;
    } cases[] = {
        {"an empty file", "", "the file is empty"},
        {"a lone zero byte", std::string(1, '\0'), "the file is too short for a directory"},
        {"text", "garbage, no pack", "its directory of 1651663207 bytes runs past the end of the file"},
        {"a directory size past the end", std::string("\xff\xff\x00\x00", 4) + good.substr(4),
         "its directory of 65535 bytes runs past the end of the file"},
        {"no room for the count", std::string("\x01\x00\x00\x00\x00\x00", 6), "its directory of 1 bytes has no room for its entry count"},
        {"a count beyond the entries", good.substr(0, 4) + "\x03" + good.substr(5),
         "its 3 entries do not fit in its directory of 30 bytes"},
        {"bytes after the last entry", longer, "its directory of 31 bytes holds 1 bytes after its 2 entries"},
    };
    for (const auto& c : cases)
    {
        m_Folder.WriteFile("damaged.pack", c.bytes);
        // Each case gets its own storage and log capture, so the line checked comes from this open
        // only.
        CSSSFileStorage pack;
        const CLogCapture log;
        bool opened = true;
        // The time limit checks that refusing a pack does not grow with how large its size fields
        // claim to be.
        EXPECT_LT(SecondsTaken([&] { opened = pack.OpenPack(&m_Disk, "damaged.pack"); }), kHostileInputSeconds) << c.what;
        EXPECT_FALSE(opened) << c.what;
        EXPECT_TRUE(log.Contains(std::string("Pack file damaged.pack refused: ") + c.logLine + "\n")) << c.what << "\n" << log.Text();
        EXPECT_EQ(nullptr, pack.Open("A+material")) << c.what;
        EXPECT_FALSE(pack.FindFiles(".*", nullptr)) << c.what;
    }
}

TEST_F(SSSFileStorageTest, EntriesThatCannotBeServedAreRefusedWithALogLine)
{
    // With the last byte dropped, B's length field at 43 still fits, so B passes OpenPack and is
    // refused only when it is opened.
    const std::string cut = MakePack({{"A", "M", "alpha"}, {"B", "M", "beta"}});
    // Data start at 34, so offsets 0 and 6 lie inside the directory, and 0xFFFFFFFF plus 4 passes
    // the 51-byte end. "B+material" of unknown code X would take the key of B of code M, so it is
    // refused and the typed B still serves beta. Wrong size fields pass OpenPack and are caught at
    // Open against the block's own length.
    const struct
    {
        const char* what;
        std::string bytes;
        const char* logLine;
        const char* a;
        const char* b;
    } cases[] = {
        {"an entry at offset 0", MakePack({{"A", "M", "alpha"}, {"B", "M", "beta"}}, {{0, 0}}),
         "entry A+material refused: its data would start inside the directory", "(none)", "beta"},
        {"an entry inside the directory", MakePack({{"A", "M", "alpha"}, {"B", "M", "beta"}}, {{0, 6}}),
         "entry A+material refused: its data would start inside the directory", "(none)", "beta"},
        {"an entry past the end", MakePack({{"A", "M", "alpha"}, {"B", "M", "beta"}}, {{1, 0xFFFFFFFF}}),
         "entry B+material refused: its data run past the end of the file", "alpha", "(none)"},
        {"the last entry's data cut", cut.substr(0, cut.size() - 1), "entry B+material refused: its data run past the end of the file",
         "alpha", "(none)"},
        {"a bare name that reads as a typed key", MakePack({{"A", "M", "alpha"}, {"B+material", "X", "raw"}, {"B", "M", "beta"}}),
         "entry B+material refused: its bare name reads as the key of a typed entry", "alpha", "beta"},
        {"a size field longer than the data", MakePack({{"A", "M", "alpha"}, {"B", "M", "beta"}}, {}, {{0, 9}}),
         "entry A+material refused: its size of 9 bytes disagrees with its data length of 5 bytes", "(none)", "beta"},
        {"a size field shorter than the data", MakePack({{"A", "M", "alpha"}, {"B", "M", "beta"}}, {}, {{1, 0}}),
         "entry B+material refused: its size of 0 bytes disagrees with its data length of 4 bytes", "alpha", "(none)"},
    };
    for (const auto& c : cases)
    {
        const CLogCapture log;
        OpenPack(c.bytes);
        EXPECT_EQ(c.a, Contents("A+material")) << c.what;
        EXPECT_EQ(c.b, Contents("B+material")) << c.what;
        // Exactly one line is expected: Contents opens each key once, so a refusal found at Open
        // is logged once too.
        EXPECT_EQ(1u, log.Count(std::string("Pack file scene.pack: ") + c.logLine + "\n")) << c.what << "\n" << log.Text();
    }
}

TEST_F(SSSFileStorageTest, LongNamesWideDirectoriesAndHugeFilesAreAnswered)
{
    // A 20000-byte name still fits the two-byte length prefix.
    const std::string longName(20000, 'n');
    const std::vector<TPackEntry> wide = [] {
        std::vector<TPackEntry> entries;
        for (int i = 0; i < 10000; ++i)
            entries.push_back({std::to_string(i), "M", "w"});
        return entries;
    }();
    m_Folder.WriteFile("long.pack", MakePack({{longName, "M", "long"}, {"Stone", "M", "stone"}}));
    m_Folder.WriteFile("wide.pack", MakePack(wide));
    // The pack bytes are extended to 4 GiB and 666 bytes, a size past what a storage file can
    // hold.
    m_Folder.WriteSparseFile("huge.pack", MakePack({{"A", "M", "alpha"}}), 4294967296LL + 666);
    // The group (n|nn) can split a run of n's in very many ways, and the time limit checks that
    // the match stays quick. "\\d+\\+MATERIAL" must find all 10000 keys. The huge file fails to
    // open in the disk storage, so no pack is read and nothing is listed.
    const struct
    {
        const char* what;
        const char* pack;
        const char* pattern;
        size_t found;
        std::string logLine;
    } cases[] = {
        {"an entry name of 20,000 bytes", "long.pack", "(n|nn)*\\+material", 1, ""},
        {"10,000 entries", "wide.pack", "\\d+\\+MATERIAL", 10000, ""},
        {"a pack of 4 GiB and 666 bytes", "huge.pack", ".*", 0,
         "FAILED to open " + m_Disk.GetRoot() + "huge.pack: its 4294967962 bytes are more than a storage file can hold\n"},
    };
    for (const auto& c : cases)
    {
        const CLogCapture log;
        CSSSFileStorage pack;
        Names names;
        EXPECT_LT(SecondsTaken([&] {
                      pack.OpenPack(&m_Disk, c.pack);
                      pack.FindFiles(c.pattern, &names);
                  }), kHostileInputSeconds)
            << c.what;
        EXPECT_EQ(c.found, names.size()) << c.what;
        // A long name or a wide directory must open without any log line.
        if (c.logLine.empty())
            EXPECT_EQ("", log.Text()) << c.what;
        else
            EXPECT_TRUE(log.Contains(c.logLine)) << c.what << "\n" << log.Text();
    }
}
