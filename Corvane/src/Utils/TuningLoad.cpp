// Loading the control file from the program's resource or from a disk file.
#include "Engine/Utils/Log.h"
#include "Engine/Utils/ModuleResource.h"
#include "Utils/TuningInternal.h"

#include <windows.h>

#include <cstdio>

namespace
{
// Resource type ReadControlResource looks up, also shown with the id as the source in error
// messages.
const char kControlFileType[] = "CONTROLFILE";
constexpr int kControlFileId = 106;
// fgets with a buffer this size reads at most 1023 characters, so a longer line arrives as several
// pieces, each parsed as a line of its own.
constexpr int kLinePieceSize = 1024;

// The bytes of one of the program's own "CONTROLFILE" resources, or false when it is missing.
bool ReadControlResource(int id, std::string& text)
{
    const void* data = nullptr;
    size_t size = 0;
    if (!FindModuleResource(MAKEINTRESOURCEA(id), kControlFileType, data, size))
        return false;
    // Assigned by size, since the resource bytes need not end with a zero.
    text.assign(static_cast<const char*>(data), size);
    return true;
}

// Each piece keeps its '\n', and the text after the last '\n' is always added, even when empty:
// "a\nb\n" gives "a\n", "b\n" and "". ParseLine accepts the empty piece.
std::vector<std::string> SplitAtLineFeeds(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end + 1 - start));
    lines.push_back(text.substr(start));
    return lines;
}
}  // namespace

// Stops at the first line ParseLine rejects, logging its 1-based number and the fail column; no
// later line is parsed.
bool ParseControlLines(TuningControl::CStructLoader& loader, const std::vector<std::string>& lines, int mode,
                       const std::string& source)
{
    for (size_t i = 0; i < lines.size(); ++i)
    {
        if (loader.ParseLine(lines[i], mode))
            continue;
        LogPrint(GlobalLog, "%s : %s [Line: %u; Column: %u]\n", source.c_str(),
                 "Error: Unrecognised line, the rest of the file is skipped", unsigned(i + 1),
                 loader.GetFailColumn());
        return false;
    }
    return true;
}

// Runs after every load, failed or not: opens the root and restores the cursor from the last
// cursor line read.
void TuningControl::FinishLoading()
{
    m_pRoot->SetExpanded(true);
    RestoreCursor(m_pLoader->m_CursorComponents, -1);
}

bool TuningControl::LoadFromResource()
{
    std::string text;
    bool result = ReadControlResource(kControlFileId, text);
    // Mode 2, and the lines keep their '\n' here. A missing resource skips parsing and returns
    // false.
    if (result)
        result = ParseControlLines(*m_pLoader, SplitAtLineFeeds(text), 2,
                                   std::string(kControlFileType) + " " + std::to_string(kControlFileId));
    FinishLoading();
    return result;
}

bool TuningControl::LoadLines(const std::vector<std::string>& lines, int mode, const std::string& source)
{
    // An empty list returns false without parsing anything.
    const bool result = !lines.empty() && ParseControlLines(*m_pLoader, lines, mode, source);
    FinishLoading();
    return result;
}

// Unlike ParseControlLines, a bad line is logged and reading goes on; the result is false if any
// piece failed. The counter counts pieces, so after a line longer than 1023 characters it runs
// ahead of the file's line numbers.
bool TuningControl::LoadFile(const std::string& path, int mode)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (!file)
    {
        LogPrint(GlobalLog, "ERROR: File '%s' not found\n", path.c_str());
        FinishLoading();
        return false;
    }
    bool result = true;
    char piece[kLinePieceSize];
    for (int counter = 1; fgets(piece, sizeof(piece), file); ++counter)
    {
        if (m_pLoader->ParseLine(piece, mode))
            continue;
        LogPrint(GlobalLog, "ошибка описания параметра в строке %i '%s'\n", counter, piece);
        result = false;
    }
    fclose(file);
    FinishLoading();
    return result;
}

// The disk file is preferred; the resource is read only when the file cannot be opened. An opened
// but empty file parses no lines and returns true.
bool TuningControl::Load(const std::string& path, int resourceId, int mode)
{
    std::vector<std::string> lines;
    std::string source = path;
    bool found = true;
    if (FILE* file = fopen(path.c_str(), "rb"))
    {
        char piece[kLinePieceSize];
        while (fgets(piece, sizeof(piece), file))
            lines.push_back(piece);
        fclose(file);
    }
    else
    {
        std::string text;
        found = ReadControlResource(resourceId, text);
        source = std::string(kControlFileType) + " " + std::to_string(resourceId);
        for (std::string& line : SplitAtLineFeeds(text))
        {
            // The '\n' is dropped before the length test. Example: 1022 characters plus a line
            // feed and the terminating zero fill a 1024-byte piece, so a 1022-character line is
            // kept and a 1023-character one stops the reading.
            if (!line.empty() && line.back() == '\n')
                line.pop_back();
            // A longer line than a reading buffer holds ends the reading.
            if (line.size() > kLinePieceSize - 2)
                break;
            lines.push_back(line);
        }
    }
    const bool result = found && ParseControlLines(*m_pLoader, lines, mode, source);
    FinishLoading();
    return result;
}
