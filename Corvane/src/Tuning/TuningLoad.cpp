// Loading the control file from the program's resource or from a disk file.
#include "Engine/Utils/Log.h"
#include "Engine/Utils/ModuleResource.h"
#include "Tuning/TuningInternal.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace
{
const char kControlFileType[] = "CONTROLFILE";
constexpr int kControlFileId = 106;
constexpr int kLinePieceSize = 1024;
const char kByteOrderMark[] = "\xEF\xBB\xBF";

// The bytes of one of the program's own "CONTROLFILE" resources, or false when it is missing.
bool ReadControlResource(int id, std::string& text)
{
    const void* data = nullptr;
    size_t size = 0;
    if (!FindModuleResource(MAKEINTRESOURCEA(id), kControlFileType, data, size))
        return false;
    text.assign(static_cast<const char*>(data), size);
    return true;
}

bool StartsWithByteOrderMark(const char* text)
{
    return strncmp(text, kByteOrderMark, sizeof(kByteOrderMark) - 1) == 0;
}
}  // namespace

std::vector<std::string> SplitControlText(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = StartsWithByteOrderMark(text.c_str()) ? sizeof(kByteOrderMark) - 1 : 0;
    for (;;)
    {
        const size_t end = text.find_first_of("\r\n", start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            return lines;
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
}

bool ParseControlLines(TuningControl::CStructLoader& loader, const std::vector<std::string>& lines, int mode,
                       const std::string& source)
{
    for (size_t i = 0; i < lines.size(); ++i)
    {
        loader.SetPosition(source, unsigned(i + 1));
        const std::string& line = lines[i];
        const bool byteOrderMark = i == 0 && StartsWithByteOrderMark(line.c_str());
        if (loader.ParseLine(byteOrderMark ? line.substr(sizeof(kByteOrderMark) - 1) : line, mode))
            continue;
        loader.LogLineMessage("Error: Unrecognised line, the rest of the file is skipped", loader.GetFailColumn());
        return false;
    }
    return true;
}

void TuningControl::FinishLoading()
{
    m_pRoot->SetExpanded(true);
    RestoreCursor(m_pLoader->m_CursorComponents, -1);
}

bool TuningControl::LoadFromResource()
{
    std::string text;
    bool result = ReadControlResource(kControlFileId, text);
    if (result)
        result = ParseControlLines(*m_pLoader, SplitControlText(text), 2,
                                   std::string(kControlFileType) + " " + std::to_string(kControlFileId));
    FinishLoading();
    return result;
}

bool TuningControl::LoadLines(const std::vector<std::string>& lines, int mode, const std::string& source)
{
    const bool result = !lines.empty() && ParseControlLines(*m_pLoader, lines, mode, source);
    FinishLoading();
    return result;
}

bool TuningControl::LoadText(const std::string& text, int mode, const std::string& source)
{
    // An empty text holds no line at all, and loads nothing.
    return LoadLines(text.empty() ? std::vector<std::string>() : SplitControlText(text), mode, source);
}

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
        m_pLoader->SetPosition(path, unsigned(counter));
        const bool byteOrderMark = counter == 1 && StartsWithByteOrderMark(piece);
        if (m_pLoader->ParseLine(byteOrderMark ? piece + sizeof(kByteOrderMark) - 1 : piece, mode))
            continue;
        LogPrint(GlobalLog, "ошибка описания параметра в строке %i '%s'\n", counter, piece);
        result = false;
    }
    fclose(file);
    FinishLoading();
    return result;
}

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
        for (std::string& line : SplitControlText(text))
        {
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
