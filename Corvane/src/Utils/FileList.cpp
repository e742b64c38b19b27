#include "Engine/Utils/FileList.h"

#include "Engine/Utils/DeviceName.h"
#include "Engine/Utils/Log.h"

#include <windows.h>

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>

#include <algorithm>
#include <cstdint>
#include <fstream>

namespace
{
// Longest line of a list, in bytes; a longer line is no path of the list.
constexpr size_t kLongestListLine = 2022;
// A list file larger than this is no list of paths; it is refused before it is read.
constexpr int64_t kLargestListFile = 16 * 1024 * 1024;
// What a log line shows of a line: paths are far shorter.
constexpr size_t kShownLineLength = 260;
// The most entries one list gives. Each entry costs a probe or two of the file system, about a tenth
// of a millisecond each on a slow one (under Wine, or on a network drive): a list this long reads in a
// fraction of a second. The entries after these are left out, with a line.
constexpr size_t kMostListEntries = 1000;

// The line as a log line shows it: cut, with control bytes as "?".
std::string ShownLine(const std::string& line)
{
    std::string shown = line.substr(0, kShownLineLength);
    for (char& c : shown)
    {
        if (static_cast<unsigned char>(c) < ' ')
            c = '?';
    }
    return line.size() > kShownLineLength ? shown + "..." : shown;
}

enum class EPathKind
{
    Missing,
    Folder,
    File,
};

EPathKind KindOfPath(const std::string& path, int64_t* size = nullptr)
{
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        return EPathKind::Missing;
    if (size)
        *size = static_cast<int64_t>(static_cast<uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow);
    return data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? EPathKind::Folder : EPathKind::File;
}

// Why the text of a line can name no file, or null. The line is taken as it is, blanks included.
const char* FindLineProblem(const std::string& line)
{
    if (line.size() > kLongestListLine)
        return FormatTemp("it is longer than %u bytes", static_cast<unsigned>(kLongestListLine));
    if (line.find('\0') != std::string::npos)
        return "it holds a zero byte";
    if (line.compare(0, 4, "\\\\.\\") == 0 || IsDeviceName(line))
        return "it names a device";
    return nullptr;
}

// The path a line names: joined to the folder when that is a file, else as written when that is
// a file; otherwise empty with the reason.
std::string ResolveLine(const std::string& folder, const std::string& line, const char*& problem)
{
    problem = FindLineProblem(line);
    if (problem)
        return std::string();
    const std::string joined = folder + line;
    const EPathKind joinedKind = KindOfPath(joined);
    if (joinedKind == EPathKind::File)
        return joined;
    // Without a folder the line was probed as written already.
    const EPathKind kind = folder.empty() ? joinedKind : KindOfPath(line);
    if (kind == EPathKind::File)
        return line;
    problem = joinedKind == EPathKind::Folder || kind == EPathKind::Folder ? "it names a folder" : "no such file";
    return std::string();
}

// A line end's CR is cut off; what is left is an entry unless it is blank or a comment.
bool IsListEntry(std::string& line)
{
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return !line.empty() && line[0] != '#';
}

// The one rule of every list entry, from a list file or from a text: an entry that names a file enters
// the list and any other is refused with a log line.
void AddListEntry(StringVector& destination, const std::string& folder, const std::string& line)
{
    const char* problem = nullptr;
    std::string path = ResolveLine(folder, line, problem);
    if (problem)
        LogPrint(GlobalLog, "File list line \"%s\" skipped: %s\n", ShownLine(line).c_str(), problem);
    else
        destination.PushBack(std::move(path));
}

// Every line of one list in order, up to kMostListEntries entries; source names the list in the log
// line about the entries left out ("" for a list that is no file). An editor's UTF-8 byte-order mark
// before the first line is no part of the first path.
void AddListLines(StringVector& destination, const std::string& folder, std::vector<std::string> lines,
                  const std::string& source)
{
    static const char kByteOrderMark[] = "\xEF\xBB\xBF";
    if (!lines.empty() && lines[0].compare(0, 3, kByteOrderMark) == 0)
        lines[0].erase(0, 3);
    size_t entries = 0;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        if (!IsListEntry(lines[i]))
            continue;
        if (entries == kMostListEntries)
        {
            const size_t leftOut = std::count_if(lines.begin() + i, lines.end(), IsListEntry);
            LogPrint(GlobalLog, "File list%s: only its first %u entries are read, %u after them are left out\n",
                     source.c_str(), unsigned(kMostListEntries), unsigned(leftOut));
            return;
        }
        ++entries;
        AddListEntry(destination, folder, lines[i]);
    }
}

std::string FolderOf(const std::string& path)
{
    const size_t backslash = path.rfind('\\');
    return backslash == std::string::npos ? std::string() : path.substr(0, backslash + 1);
}

// Why the list file cannot be read as a list, or null.
const char* FindListFileProblem(const std::string& path)
{
    if (const char* const problem = FindLineProblem(path))
        return problem;
    int64_t size = 0;
    const EPathKind kind = KindOfPath(path, &size);
    if (kind == EPathKind::Missing)
        return "no such file";
    if (kind == EPathKind::Folder)
        return "it names a folder";
    if (size > kLargestListFile)
        return FormatTemp("it is larger than %lld bytes", static_cast<long long>(kLargestListFile));
    return nullptr;
}

// The lines of the list file, line ends cut off; a line ends at "\n".
std::vector<std::string> ReadListLines(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(file, line))
        lines.push_back(line);
    return lines;
}
}  // namespace

void StringVector::PushBack(std::string text)
{
    push_back(std::move(text));
}

void StringVector::Erase(size_t index)
{
    erase(begin() + index);
}

std::string StringVector::Get(size_t index) const
{
    return (*this)[index];
}

size_t StringVector::Size() const
{
    return size();
}

void StringVector::JoinLines(std::string& destination) const
{
    for (const std::string& element : *this)
    {
        destination += element;
        destination += "\n";
    }
}

void StringVector::SaveLines(std::string path) const
{
    std::ofstream file(path, std::ios::out | std::ios::trunc);
    if (!file)
        return;
    for (const std::string& element : *this)
        file << element << std::endl;
}

bool ReadFileList(StringVector& destination, std::string path)
{
    if (const char* const problem = FindListFileProblem(path))
    {
        LogPrint(GlobalLog, "File list \"%s\" not read: %s\n", ShownLine(path).c_str(), problem);
        return !destination.empty();
    }
    AddListLines(destination, FolderOf(path), ReadListLines(path), " \"" + ShownLine(path) + "\"");
    return !destination.empty();
}

bool ParseFileList(StringVector& destination, const std::string& folder, const std::string& text)
{
    std::vector<std::string> lines;
    boost::algorithm::split(lines, text, boost::algorithm::is_any_of("\n"), boost::algorithm::token_compress_on);
    AddListLines(destination, folder, std::move(lines), "");
    return !destination.empty();
}
