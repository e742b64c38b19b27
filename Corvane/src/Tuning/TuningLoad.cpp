// Loading the control file from the program's resource or from a disk file.
#include "Engine/Utils/Log.h"
#include "Engine/Utils/ModuleResource.h"
#include "Engine/Utils/SystemHelpers.h"
#include "Tuning/TuningInternal.h"

#include <windows.h>

#include <cstring>

namespace
{
const char kControlFileType[] = "CONTROLFILE";
constexpr int kControlFileId = 106;
// Far above any control file a person writes; a larger file is refused rather than held in memory.
constexpr uint64_t kMaxControlFileSize = 64u << 20;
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

// The bytes of a control file on disk, or false when it does not open. Every loader reads whole lines
// through SplitControlText and parses them through LoadLines, so that a line keeps its own number,
// any line end ends a line and the same text gives the same parameters whichever loader read it.
bool ReadControlFile(const std::string& path, std::string& text)
{
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return false;
    std::vector<char> bytes;
    if (!ReadDiskFile(path, kMaxControlFileSize, "Control file", bytes))
        return false;
    text.assign(bytes.begin(), bytes.end());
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
                       const std::string& source, ControlLineReport report)
{
    // A line that fails costs that line alone: what follows it is as good as what came before, and
    // every loader keeps the same parameters from the same text.
    bool result = true;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        loader.SetPosition(source, unsigned(i + 1));
        const std::string& line = lines[i];
        const bool byteOrderMark = i == 0 && StartsWithByteOrderMark(line.c_str());
        if (loader.ParseLine(byteOrderMark ? line.substr(sizeof(kByteOrderMark) - 1) : line, mode))
            continue;
        loader.LogLineMessage("Error: Unrecognised line, it is skipped", loader.GetFailColumn());
        if (report == ControlLineReport::AlsoNumberAndText)
            LogPrint(GlobalLog, "ошибка описания параметра в строке %i '%s'\n", int(i + 1), line.c_str());
        result = false;
    }
    return result;
}

void TuningControl::FinishLoading()
{
    m_pRoot->SetExpanded(true);
    RestoreCursor(m_pLoader->m_CursorComponents, -1);
}

bool TuningControl::LoadFromResource()
{
    std::string text;
    const bool found = ReadControlResource(kControlFileId, text);
    return LoadLines(found ? SplitControlText(text) : std::vector<std::string>(), 2,
                     std::string(kControlFileType) + " " + std::to_string(kControlFileId));
}

bool TuningControl::LoadLines(const std::vector<std::string>& lines, int mode, const std::string& source,
                              ControlLineReport report)
{
    const bool result = !lines.empty() && ParseControlLines(*m_pLoader, lines, mode, source, report);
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
    std::string text;
    if (!ReadControlFile(path, text))
    {
        LogPrint(GlobalLog, "ERROR: File '%s' not found\n", path.c_str());
        FinishLoading();
        return false;
    }
    // A disk file's failing line is also reported by its number and text, as the file's editor sees it.
    return LoadLines(SplitControlText(text), mode, path, ControlLineReport::AlsoNumberAndText);
}

bool TuningControl::Load(const std::string& path, int resourceId, int mode)
{
    std::string text;
    std::string source = path;
    bool found = ReadControlFile(path, text);
    if (!found)
    {
        found = ReadControlResource(resourceId, text);
        source = std::string(kControlFileType) + " " + std::to_string(resourceId);
    }
    return LoadLines(found ? SplitControlText(text) : std::vector<std::string>(), mode, source);
}
