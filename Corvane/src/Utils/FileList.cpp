#include "Engine/Utils/FileList.h"

#include <windows.h>

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>

#include <fstream>

namespace
{
// Longest line of a list file, terminating zero included; a longer line ends the reading.
constexpr std::streamsize kListLineSize = 2023;

bool PathExists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string FolderOf(const std::string& path)
{
    const size_t backslash = path.rfind('\\');
    return backslash == std::string::npos ? std::string() : path.substr(0, backslash + 1);
}

std::string ReadListText(const std::string& path)
{
    std::ifstream file(path);
    std::string text;
    char line[kListLineSize];
    while (file.getline(line, kListLineSize))
    {
        text += line;
        text += "\n";
    }
    return text;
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
    return ParseFileList(destination, FolderOf(path), ReadListText(path));
}

bool ParseFileList(StringVector& destination, const std::string& folder, const std::string& text)
{
    std::vector<std::string> lines;
    boost::algorithm::split(lines, text, boost::algorithm::is_any_of("\n"), boost::algorithm::token_compress_on);
    for (const std::string& line : lines)
    {
        if (line.empty() || line[0] == '#')
            continue;
        const std::string joined = folder + line;
        if (PathExists(joined))
            destination.PushBack(joined);
        else if (PathExists(line))
            destination.PushBack(line);
    }
    return !destination.empty();
}
