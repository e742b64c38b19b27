#include "Engine/Utils/FileList.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <sstream>

namespace
{
// A folder "lists" in the working folder with a few files; the working folder holds files too,
// so that relative lines can exist in both places.
class FileListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateDirectoryA("lists", nullptr);
        CreateDirectoryA("lists\\sub", nullptr);
        Touch("lists\\a.mp3");
        Touch("lists\\both.mp3");
        Touch("both.mp3");
        Touch("here.mp3");
        char full[MAX_PATH];
        GetFullPathNameA("here.mp3", MAX_PATH, full, nullptr);
        m_strAbsolute = full;
    }

    void TearDown() override
    {
        for (const char* file : {"lists\\a.mp3", "lists\\both.mp3", "both.mp3", "here.mp3", "lists\\list.m3u", "list.m3u",
                                 "saved.txt"})
            DeleteFileA(file);
        RemoveDirectoryA("lists\\sub");
        RemoveDirectoryA("lists");
    }

    static void Touch(const char* path) { std::ofstream(path) << "x"; }

    static void WriteBinary(const char* path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    std::string m_strAbsolute;
};
}  // namespace

TEST_F(FileListTest, LinesResolveAgainstFolderThenAsWritten)
{
    const struct
    {
        std::string line;
        std::vector<std::string> expected;
    } cases[] = {
        {"a.mp3", {"lists\\a.mp3"}},
        {"both.mp3", {"lists\\both.mp3"}},
        {"here.mp3", {"here.mp3"}},
        {m_strAbsolute, {m_strAbsolute}},
        {"sub", {"lists\\sub"}},
        {"missing.mp3", {}},
        {"#a.mp3", {}},
        {" #a.mp3", {}},
        {" a.mp3", {}},
        {"\"a.mp3\"", {}},
        {"lists/a.mp3", {"lists/a.mp3"}},
    };
    for (const auto& c : cases)
    {
        StringVector list;
        EXPECT_EQ(!c.expected.empty(), ParseFileList(list, "lists\\", c.line + "\n")) << c.line;
        EXPECT_EQ(c.expected, static_cast<const std::vector<std::string>&>(list)) << c.line;
    }
}

TEST_F(FileListTest, BlankLinesCommentsAndDuplicates)
{
    StringVector list;
    EXPECT_TRUE(ParseFileList(list, "lists\\", "\n\na.mp3\n\n\n# comment\nmissing\na.mp3"));
    EXPECT_EQ((std::vector<std::string>{"lists\\a.mp3", "lists\\a.mp3"}), static_cast<const std::vector<std::string>&>(list));
}

TEST_F(FileListTest, EmptyTextKeepsWhatTheListHeld)
{
    StringVector list;
    EXPECT_FALSE(ParseFileList(list, "", ""));
    list.PushBack("kept");
    EXPECT_TRUE(ParseFileList(list, "", "missing.mp3\n"));
    EXPECT_EQ(1u, list.Size());
}

TEST_F(FileListTest, ReadsListFileBesideItsEntries)
{
    WriteBinary("lists\\list.m3u", "#EXTM3U\r\na.mp3\r\nhere.mp3\r\n\r\n" + m_strAbsolute);
    StringVector list;
    EXPECT_TRUE(ReadFileList(list, "lists\\list.m3u"));
    EXPECT_EQ((std::vector<std::string>{"lists\\a.mp3", "here.mp3", m_strAbsolute}),
              static_cast<const std::vector<std::string>&>(list));
}

TEST_F(FileListTest, ListWithoutFolderTestsLinesAsWritten)
{
    WriteBinary("list.m3u", "a.mp3\nhere.mp3\nlists\\a.mp3\n");
    StringVector list;
    EXPECT_TRUE(ReadFileList(list, "list.m3u"));
    EXPECT_EQ((std::vector<std::string>{"here.mp3", "lists\\a.mp3"}), static_cast<const std::vector<std::string>&>(list));
}

TEST_F(FileListTest, OverlongLineEndsTheReading)
{
    const struct
    {
        size_t commentLength;
        std::vector<std::string> expected;
    } cases[] = {
        {2022, {"here.mp3", "both.mp3"}},
        {2023, {"here.mp3"}},
    };
    for (const auto& c : cases)
    {
        WriteBinary("list.m3u", "here.mp3\n#" + std::string(c.commentLength - 1, 'c') + "\nboth.mp3\n");
        StringVector list;
        EXPECT_TRUE(ReadFileList(list, "list.m3u"));
        EXPECT_EQ(c.expected, static_cast<const std::vector<std::string>&>(list)) << c.commentLength;
    }
}

TEST_F(FileListTest, MissingListFileGivesNothing)
{
    StringVector list;
    EXPECT_FALSE(ReadFileList(list, "lists\\none.m3u"));
    EXPECT_EQ(0u, list.Size());
}

TEST(StringVector, EditJoinAndSave)
{
    StringVector list;
    for (const char* text : {"a", "b", "c", "d"})
        list.PushBack(text);
    list.Erase(1);
    EXPECT_EQ("c", list.Get(1));
    EXPECT_EQ(3u, list.Size());

    std::string joined = "old\n";
    list.JoinLines(joined);
    EXPECT_EQ("old\na\nc\nd\n", joined);

    list.SaveLines("saved.txt");
    std::ifstream file("saved.txt", std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    EXPECT_EQ("a\r\nc\r\nd\r\n", bytes.str());
    file.close();
    DeleteFileA("saved.txt");
}

TEST_F(FileListTest, JoinedLinesParseBack)
{
    StringVector list;
    list.PushBack("lists\\a.mp3");
    list.PushBack(m_strAbsolute);
    std::string text;
    list.JoinLines(text);
    StringVector parsed;
    EXPECT_TRUE(ParseFileList(parsed, "", text));
    EXPECT_EQ(static_cast<const std::vector<std::string>&>(list), static_cast<const std::vector<std::string>&>(parsed));
}
