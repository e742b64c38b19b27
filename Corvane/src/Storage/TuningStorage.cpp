// Reading control files and other text lists through the main storage.
#include "Engine/Storage/TuningStorage.h"

#include "Engine/Storage/OpenFile.h"
#include "Engine/Utils/Log.h"
#include "Engine/Tuning/TuningControl.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>

namespace
{
// The file's bytes as text; a missing or empty file is logged and gives nothing.
std::optional<std::string> ReadStorageText(const char* name)
{
    const std::optional<std::vector<char>> bytes = Storage::ReadWholeFile(name);
    if (!bytes || bytes->empty())
    {
        LogPrint(GlobalLog, "Error: Failed to open strings file name \"%s\".\n", name);
        return std::nullopt;
    }
    return std::string(bytes->begin(), bytes->end());
}
}  // namespace

void ReadLinesFromStorage(const char* name, std::vector<std::string>& lines)
{
    if (const std::optional<std::string> text = ReadStorageText(name))
        boost::algorithm::split(lines, *text, boost::algorithm::is_any_of("\n\r"));
}

bool TuningControl::LoadFromStorage(const std::string& path, int mode)
{
    // Whole lines, however long, so that a logged line number is the file's own.
    const std::optional<std::string> text = ReadStorageText(path.c_str());
    return LoadText(text ? *text : std::string(), mode, path);
}
