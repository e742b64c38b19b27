// Lists of file paths held as text, one path a line ("#" in the first column starts a comment),
// as the play list and play-list files keep them. Only paths that exist enter a list: a line is
// tried against the list file's folder first, then as written.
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

// Appends the existing paths named by the list file; true when the destination then holds any.
bool ReadFileList(StringVector& destination, std::string path);
// Appends the existing paths named by the lines of text, each tried first joined to folder (which
// ends with its backslash, or is empty); true when the destination then holds any.
bool ParseFileList(StringVector& destination, const std::string& folder, const std::string& text);
