/*
 * Tests ReadFileList and ParseFileList, which turn a list file or a text into paths of existing
 * files, and tests StringVector's editing, joining and saving. The fixture builds "lists" with a
 * subfolder and files, plus files in the working folder, so a relative line can resolve against
 * the list's folder, as written, or both; TearDown removes them. The hostile cases run each text
 * through both readers, time each call and check the log.
 */
#include "Engine/Utils/FileList.h"

#include "LogCapture.h"
#include "SecondsTaken.h"
#include "TestFolder.h"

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
        // A folder, so that a line naming it is refused as a folder.
        CreateDirectoryA("lists\\sub", nullptr);
        Touch("lists\\a.mp3");
        // both.mp3 exists in the list folder and in the working folder, which shows the folder
        // wins. here.mp3 exists only in the working folder, so it resolves as written.
        Touch("lists\\both.mp3");
        Touch("both.mp3");
        Touch("here.mp3");
        char full[MAX_PATH];
        // The absolute form of here.mp3, for a line that names a file by its full path.
        GetFullPathNameA("here.mp3", MAX_PATH, full, nullptr);
        m_strAbsolute = full;
    }

    void TearDown() override
    {
        for (const char* file : {"lists\\a.mp3", "lists\\both.mp3", "both.mp3", "here.mp3", "lists\\list.m3u", "list.m3u",
                                 "saved.txt"})
            DeleteFileA(file);
        // Folders are removed after their files, because RemoveDirectoryA removes only empty
        // folders.
        RemoveDirectoryA("lists\\sub");
        RemoveDirectoryA("lists");
    }

    static void Touch(const char* path) { std::ofstream(path) << "x"; }

    // Binary mode, so line ends reach the file as given instead of text mode turning each "\n"
    // into "\r\n".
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
        {"sub", {}},
        {"missing.mp3", {}},
        {"#a.mp3", {}},
        {" #a.mp3", {}},
        {" a.mp3", {}},
        {"\"a.mp3\"", {}},
        {"lists/a.mp3", {"lists/a.mp3"}},
    };
    // The folder is tried first, then the line as written, so "lists/a.mp3" is no file once joined
    // but is one as written. Blanks and quotes stay in the line, so " a.mp3" and "\"a.mp3\"" name
    // nothing, and only a "#" in the first column makes a comment.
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
    // Runs of line ends merge, the last line needs no line end, "missing" is skipped and the
    // duplicate is kept.
    EXPECT_TRUE(ParseFileList(list, "lists\\", "\n\na.mp3\n\n\n# comment\nmissing\na.mp3"));
    EXPECT_EQ((std::vector<std::string>{"lists\\a.mp3", "lists\\a.mp3"}), static_cast<const std::vector<std::string>&>(list));
}

TEST_F(FileListTest, EmptyTextKeepsWhatTheListHeld)
{
    StringVector list;
    EXPECT_FALSE(ParseFileList(list, "", ""));
    list.PushBack("kept");
    // Returns true even though the line was refused, because the list still holds "kept".
    EXPECT_TRUE(ParseFileList(list, "", "missing.mp3\n"));
    EXPECT_EQ(1u, list.Size());
}

TEST_F(FileListTest, ReadsListFileBesideItsEntries)
{
    // The list's folder "lists\\" comes from its path. "#EXTM3U" is a comment, the CRs are cut,
    // and the last line needs no line end.
    WriteBinary("lists\\list.m3u", "#EXTM3U\r\na.mp3\r\nhere.mp3\r\n\r\n" + m_strAbsolute);
    StringVector list;
    EXPECT_TRUE(ReadFileList(list, "lists\\list.m3u"));
    EXPECT_EQ((std::vector<std::string>{"lists\\a.mp3", "here.mp3", m_strAbsolute}),
              static_cast<const std::vector<std::string>&>(list));
}

TEST_F(FileListTest, ListWithoutFolderTestsLinesAsWritten)
{
    // With no folder in the path, each line is probed as written, so a.mp3, which exists only in
    // lists, is dropped.
    WriteBinary("list.m3u", "a.mp3\nhere.mp3\nlists\\a.mp3\n");
    StringVector list;
    EXPECT_TRUE(ReadFileList(list, "list.m3u"));
    EXPECT_EQ((std::vector<std::string>{"here.mp3", "lists\\a.mp3"}), static_cast<const std::vector<std::string>&>(list));
}

TEST_F(FileListTest, BothReadersRefuseWhatNamesNoFileWithALogLine)
{
    // Built with a length, because a literal would end at the zero.
    const std::string zeroLed("\0a.mp3", 6);
    const struct
    {
        const char* what;
        std::string text;
        std::vector<std::string> expected;
        std::string logLine;
    } cases[] = {
        {"CR LF line ends", "a.mp3\r\nhere.mp3\r\n", {"lists\\a.mp3", "here.mp3"}, ""},
        {"a UTF-8 byte-order mark", "\xEF\xBB\xBF" "a.mp3\r\nhere.mp3\r\n", {"lists\\a.mp3", "here.mp3"}, ""},
        {"a byte-order mark before a comment", "\xEF\xBB\xBF#EXTM3U\na.mp3\n", {"lists\\a.mp3"}, ""},
        {"a line led by a zero byte", zeroLed + "\nhere.mp3\n", {"here.mp3"}, "\"?a.mp3\" skipped: it holds a zero byte"},
        {"a line of 2022 bytes", std::string(2022, 'x') + "\nhere.mp3\n", {"here.mp3"}, "...\" skipped: no such file"},
        {"a line of 2023 bytes", std::string(2023, 'x') + "\nhere.mp3\n", {"here.mp3"}, "...\" skipped: it is longer than 2022 bytes"},
        {"a line of 100,000 bytes", std::string(100000, 'x') + "\nhere.mp3", {"here.mp3"}, "...\" skipped: it is longer than 2022 bytes"},
        {"a folder", "sub\r\n", {}, "\"sub\" skipped: it names a folder"},
        {"NUL", "NUL\n", {}, "\"NUL\" skipped: it names a device"},
        {"CON", "con\n", {}, "\"con\" skipped: it names a device"},
        {"COM1", "COM1\n", {}, "\"COM1\" skipped: it names a device"},
        {"AUX.ogg", "AUX.ogg\n", {}, "\"AUX.ogg\" skipped: it names a device"},
        {"a device in a folder", "sub\\Lpt3 .mp3\n", {}, "\"sub\\Lpt3 .mp3\" skipped: it names a device"},
        {"the device namespace", "\\\\.\\C:\n", {}, "\"\\\\.\\C:\" skipped: it names a device"},
        {"a missing file", "missing.mp3\n", {}, "\"missing.mp3\" skipped: no such file"},
        {"100,000 comment lines", std::string(100000, '#') + "\n" + [] {
             // One hundred thousand "#" lines come before the only entry, so the reader has to
             // pass them quickly.
             std::string comments;
             for (int i = 0; i < 100000; ++i)
                 comments += "#\n";
             return comments;
         }() + "a.mp3",
         {"lists\\a.mp3"}, ""},
    };
    // The 2022-byte line passes the length check and fails as no file, while one byte more is
    // refused by length. Log lines show at most 260 bytes followed by "...", a zero byte shows as
    // "?", and the byte-order mark is removed before a "#" is looked for.
    for (const auto& c : cases)
    {
        WriteBinary("lists\\list.m3u", c.text);
        // Each case goes through ParseFileList with the text and through ReadFileList with the
        // same bytes in a file.
        for (const bool fromFile : {false, true})
        {
            StringVector list;
            const CLogCapture log;
            bool found = false;
            EXPECT_LT(SecondsTaken([&] { found = fromFile ? ReadFileList(list, "lists\\list.m3u") : ParseFileList(list, "lists\\", c.text); }), kHostileInputSeconds)
                << c.what;
            EXPECT_EQ(!c.expected.empty(), found) << c.what << " " << fromFile;
            EXPECT_EQ(c.expected, static_cast<const std::vector<std::string>&>(list)) << c.what << " " << fromFile;
            if (c.logLine.empty())
                EXPECT_EQ("", log.Text()) << c.what << " " << fromFile;
            else
                EXPECT_TRUE(log.Contains(c.logLine + "\n")) << c.what << " " << fromFile << "\n" << log.Text();
        }
    }
}

// Every entry costs a probe of the file system: a list of 50,000 gives its first 1,000, and says so.
TEST_F(FileListTest, ALongListGivesItsFirstEntriesWithALogLine)
{
    // Each of the 50,000 repetitions is one entry, a comment and a blank line. "#EXTM3U" is no
    // entry either, so 49,000 entries are counted as left out.
    std::string text = "#EXTM3U\n";
    for (int i = 0; i < 50000; ++i)
        text += "a.mp3\r\n# a comment is no entry\n\n";
    WriteBinary("lists\\list.m3u", text);
    const struct
    {
        bool fromFile;
        const char* logLine;
    } cases[] = {
        {false, "File list: only its first 1000 entries are read, 49000 after them are left out\n"},
        {true, "File list \"lists\\list.m3u\": only its first 1000 entries are read, 49000 after them are left out\n"},
    };
    for (const auto& c : cases)
    {
        StringVector list;
        const CLogCapture log;
        EXPECT_TRUE(c.fromFile ? ReadFileList(list, "lists\\list.m3u") : ParseFileList(list, "lists\\", text));
        EXPECT_EQ(1000u, list.Size()) << c.fromFile;
        EXPECT_EQ("lists\\a.mp3", list.Get(999));
        // Exactly one such log line, however many entries are left out.
        EXPECT_EQ(1u, log.Count(c.logLine)) << log.Text().substr(0, 2000);
    }
}

TEST_F(FileListTest, ListFilesThatAreNoFilesAreNotRead)
{
    CTestFolder huge("HugeList");
    // A size past 32 bits, so the refusal depends on the high half of the file size as well.
    const std::string hugePath = huge.WriteSparseFile("huge.m3u", "here.mp3\n", 4294967296LL + 666);
    const struct
    {
        std::string path;
        std::string logLine;
    } cases[] = {
        {"lists\\none.m3u", "File list \"lists\\none.m3u\" not read: no such file\n"},
        {"lists", "File list \"lists\" not read: it names a folder\n"},
        {"CON", "File list \"CON\" not read: it names a device\n"},
        {"lists\\nul.m3u", "File list \"lists\\nul.m3u\" not read: it names a device\n"},
        {hugePath, "File list \"" + hugePath + "\" not read: it is larger than 16777216 bytes\n"},
    };
    // "CON" and "lists\\nul.m3u" are refused by their names, before the file system is asked.
    for (const auto& c : cases)
    {
        StringVector list;
        const CLogCapture log;
        EXPECT_LT(SecondsTaken([&] { EXPECT_FALSE(ReadFileList(list, c.path)); }), kHostileInputSeconds) << c.path;
        EXPECT_EQ(0u, list.Size()) << c.path;
        EXPECT_TRUE(log.Contains(c.logLine)) << c.path << "\n" << log.Text();
    }
}

TEST(StringVector, EditJoinAndSave)
{
    StringVector list;
    for (const char* text : {"a", "b", "c", "d"})
        list.PushBack(text);
    // Erasing index 1 drops "b", so "c" moves to index 1.
    list.Erase(1);
    EXPECT_EQ("c", list.Get(1));
    EXPECT_EQ(3u, list.Size());

    std::string joined = "old\n";
    // JoinLines appends to what the string already held, each element followed by "\n".
    list.JoinLines(joined);
    EXPECT_EQ("old\na\nc\nd\n", joined);

    list.SaveLines("saved.txt");
    std::ifstream file("saved.txt", std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    // SaveLines writes in text mode, so each std::endl reaches the file as "\r\n"; reading in
    // binary shows it.
    EXPECT_EQ("a\r\nc\r\nd\r\n", bytes.str());
    // Closed before the delete, so no handle is open on the file.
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
    // With no folder, each line is probed as written, and the trailing "\n" gives no extra entry.
    EXPECT_TRUE(ParseFileList(parsed, "", text));
    EXPECT_EQ(static_cast<const std::vector<std::string>&>(list), static_cast<const std::vector<std::string>&>(parsed));
}
