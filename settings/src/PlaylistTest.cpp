// The playlist's stored form and the open-file dialog's filter and answer.
#include "Playlist.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

namespace
{
// Sixteen zeros follow the text, as in the dialog's zero-filled buffer, so a list of names ends in
// an empty name.
std::vector<char> FileBuffer(const std::string& text)
{
    std::vector<char> buffer(text.begin(), text.end());
    buffer.resize(buffer.size() + 16, '\0');
    return buffer;
}
}  // namespace

TEST(Playlist, StoredLinesKeptWhetherTheFilesAreThereOrNot)
{
    const CTestFolder folder("PlaylistValue");
    const std::string present = folder.WriteFile("a.ogg", "OggS");
    // A comment, empty lines, an existing file, a path on a missing drive and a network path; only
    // the comment and the empty lines are dropped.
    const std::string text = "#comment\n" + present + "\n\nZ:\\Unplugged\\b.mp3\n\n\\\\server\\music\\c.wma\n";
    const StringVector entries = ParsePlaylistValue(text);
    EXPECT_EQ((std::vector<std::string>{present, "Z:\\Unplugged\\b.mp3", "\\\\server\\music\\c.wma"}),
              static_cast<const std::vector<std::string>&>(entries));
    EXPECT_EQ(present + "\nZ:\\Unplugged\\b.mp3\n\\\\server\\music\\c.wma\n", FormatPlaylistValue(entries));
    // Empty text gives no entries, and no entries give empty text.
    EXPECT_EQ("", FormatPlaylistValue(ParsePlaylistValue("")));
    // A last line without a line feed is kept and gets one when formatted.
    EXPECT_EQ("last\n", FormatPlaylistValue(ParsePlaylistValue("last")));
    EXPECT_EQ(present, FormatPlaylistItem(present));
    EXPECT_EQ("Z:\\Unplugged\\b.mp3  (missing)", FormatPlaylistItem("Z:\\Unplugged\\b.mp3"));
}

TEST(Playlist, ListFilesByTheirLowerCaseEnding)
{
    const struct
    {
        const char* path;
        bool list;
    } cases[] = {
        {"C:\\Music\\list.m3u", true}, {"C:\\Music\\LIST.M3U", false}, {"C:\\Music\\list.pls", false},
        {"C:\\Music\\song.mp3", false}, {"C:\\Music\\listm3u", true},   {"m3", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.list, IsPlaylistFile(c.path)) << c.path;
}

TEST(Playlist, FilterPairsEndedByTwoZeros)
{
    const std::string filter = BuildOpenFileFilter();
    EXPECT_EQ(413u, filter.size()) << "the English filter with its closing zeros";
    ASSERT_GE(filter.size(), 2u);
    EXPECT_EQ(std::string(2, '\0'), filter.substr(filter.size() - 2));
    std::vector<std::string> parts;
    // Each part is read as a C string from its offset, and the next starts one past its zero;
    // stopping before the last character leaves out the final zero that ends the whole.
    for (size_t at = 0; at < filter.size() - 1; at += parts.back().size() + 1)
        parts.push_back(filter.c_str() + at);
    // Twenty parts are ten pairs of display text and pattern.
    ASSERT_EQ(20u, parts.size());
    EXPECT_EQ("All supported files (*.m3u,*.pls;*.mp3;*.wma;*.aac;*.ogg;*.m4a;*.flac;*.wav;*.mid)", parts[0]);
    EXPECT_EQ("*.m3u;*.pls;*.mp3;*.wma;*.aac;*.ogg;*.m4a;*.flac;*.wav;*.mid", parts[1]);
    EXPECT_EQ("Playlist Files (*.m3u,*.pls)", parts[2]);
    EXPECT_EQ("MIDI File (*.mid)", parts[18]);
    EXPECT_EQ("*.mid", parts[19]);
}

TEST(Playlist, ChosenFilesFromTheFileDialog)
{
    const struct
    {
        const char* name;
        std::string buffer;
        WORD offset;
        std::vector<std::string> paths;
    } cases[] = {
        {"one file", "C:\\Music\\a.mp3", 9, {"C:\\Music\\a.mp3"}},
        {"three files in a folder",
         std::string("C:\\Music\0a.mp3\0b.ogg\0c.wav\0", 27),
         9,
         {"C:\\Music\\a.mp3", "C:\\Music\\b.ogg", "C:\\Music\\c.wav"}},
        {"two files in a drive's root", std::string("D:\\\0a.mp3\0b.mp3\0", 17), 4, {"D:\\a.mp3", "D:\\b.mp3"}},
        {"one file in a drive's root", "D:\\a.mp3", 3, {"D:\\a.mp3"}},
        {"no offset", "C:\\Music\\a.mp3", 0, {"C:\\Music\\a.mp3"}},
    };
    // Offsets: "C:\Music\" is 9 characters, so a single path's name starts at 9, and in a list
    // "C:\Music" plus its zero also ends at 9; "D:\" plus its zero gives 4, and the root already
    // ends in a backslash, so "D:\a.mp3" gets none added; offset 0 still yields the whole path.
    for (const auto& c : cases)
        EXPECT_EQ(c.paths, SplitOpenFileNames(FileBuffer(c.buffer), c.offset)) << c.name;
}
