// Lists of file paths held as text, one path a line ("#" in the first column starts a comment),
// as the play list and play-list files keep them. Only files enter a list: a line is tried against
// the list file's folder first, then as written. Both readers take a line by one rule: a CR before
// the line end is cut off, and a line over 2022 bytes, with a zero byte, naming a device ("NUL",
// "AUX.ogg"), a folder or nothing is skipped with a log line. A list gives at most its first 1,000
// entries (each costs a probe of the file system); the rest are left out with a log line.
#pragma once

#include <string>
#include <vector>

class StringVector : public std::vector<std::string>
{
public:
    void PushBack(std::string text);
    // The index must be valid.
    void Erase(size_t index);
    // The index must be valid.
    std::string Get(size_t index) const;
    size_t Size() const;
    // Appends each element and "\n": the text that ParseFileList reads back.
    void JoinLines(std::string& destination) const;
    // Writes one element a line; a file that does not open gets nothing.
    void SaveLines(std::string path) const;
};

// Appends the files named by the list file; true when the destination then holds any. A list
// file that is missing, a folder, a device or larger than 16 MiB is not read, with a log line.
bool ReadFileList(StringVector& destination, std::string path);
// Appends the files named by the lines of text, each tried first joined to folder (which ends with
// its backslash, or is empty); true when the destination then holds any.
bool ParseFileList(StringVector& destination, const std::string& folder, const std::string& text);
