/*
 * Converts playlists between their stored text and lists of entries, and builds and reads the
 * texts of a Windows open-file dialog for music files. The stored value holds one entry a line;
 * empty lines and lines starting with '#' are dropped on reading. BuildOpenFileFilter produces the
 * zero-separated filter list from kFilter, and SplitOpenFileNames turns the dialog's result buffer
 * back into full paths, for one chosen file or several.
 */
#include "Playlist.h"

#include "Engine/Utils/Translator.h"

#include <cstring>

namespace
{
// The dialog shows the name and shownPatterns together, and filters by patterns.
const struct
{
    // Translated when it is not empty; the pattern list follows it.
    const char* translatedName;
    const char* shownPatterns;
    const char* patterns;
} kFilter[] = {
    {"All supported files", " (*.m3u,*.pls;*.mp3;*.wma;*.aac;*.ogg;*.m4a;*.flac;*.wav;*.mid)",
     "*.m3u;*.pls;*.mp3;*.wma;*.aac;*.ogg;*.m4a;*.flac;*.wav;*.mid"},
    {"Playlist Files", " (*.m3u,*.pls)", "*.m3u;*.pls"},
    {"", "MP3 (*.mp3)", "*.mp3"},
    {"", "Windows Media Audio (*.wma)", "*.wma"},
    {"", "Advanced Audio Coding (*.aac)", "*.aac"},
    {"", "Ogg Vorbis (*.ogg)", "*.ogg"},
    {"", "Advanced Audio Coding (*.m4a)", "*.m4a"},
    {"", "FLAC (*.flac)", "*.flac"},
    {"", "Windows Audio File (*.wav)", "*.wav"},
    {"", "MIDI File (*.mid)", "*.mid"},
};

bool PathExists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The zero-ended text that starts there, cut at the end of the buffer.
std::string TextAt(const std::vector<char>& buffer, size_t at)
{
    // strnlen keeps the read inside the buffer when no zero follows.
    return std::string(buffer.data() + at, strnlen(buffer.data() + at, buffer.size() - at));
}
}  // namespace

// "a\n#c\n\nb" gives the entries "a" and "b".
StringVector ParsePlaylistValue(const std::string& text)
{
    StringVector entries;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        if (!line.empty() && line[0] != '#')
            entries.PushBack(line);
        start = end + 1;
    }
    return entries;
}

std::string FormatPlaylistValue(const StringVector& entries)
{
    std::string text;
    entries.JoinLines(text);
    return text;
}

bool IsPlaylistFile(const std::string& path)
{
    // True only for a path ending in "m3u", compared case by case.
    return path.size() >= 3 && path.compare(path.size() - 3, 3, "m3u") == 0;
}

std::string BuildOpenFileFilter()
{
    std::string filter;
    for (const auto& pair : kFilter)
    {
        if (pair.translatedName[0] != '\0')
            filter += Translate(pair.translatedName);
        filter += pair.shownPatterns;
        // Each name and each pattern list ends in a zero, and the added zero after the last pair
        // ends the list.
        filter += '\0';
        filter += pair.patterns;
        filter += '\0';
    }
    filter += '\0';
    return filter;
}

std::vector<std::string> SplitOpenFileNames(const std::vector<char>& buffer, WORD fileOffset)
{
    if (buffer.empty())
        return {};
    // When the character before the offset is not a zero, the buffer holds one full path;
    // otherwise the folder comes first and the names follow it.
    if (fileOffset == 0 || fileOffset >= buffer.size() || buffer[fileOffset - 1] != '\0')
        return {TextAt(buffer, 0)};
    std::string folder = TextAt(buffer, 0);
    // A backslash is added unless the folder already ends in one, as a drive root does.
    if (folder.empty() || folder.back() != '\\')
        folder += '\\';
    std::vector<std::string> paths;
    for (size_t at = fileOffset; at < buffer.size() && buffer[at] != '\0';)
    {
        const std::string name = TextAt(buffer, at);
        paths.push_back(folder + name);
        // Steps past the name and its zero; the second zero after the last name ends the loop, so
        // "C:\Music", zero, "a.mp3", zero, "b.mp3", zero, zero with offset 9 gives
        // "C:\Music\a.mp3" and "C:\Music\b.mp3".
        at += name.size() + 1;
    }
    return paths;
}

std::string FormatPlaylistItem(const std::string& path)
{
    // A path that does not exist gets two spaces and the translated "(missing)" after it.
    return PathExists(path) ? path : path + "  " + Translate("(missing)");
}
