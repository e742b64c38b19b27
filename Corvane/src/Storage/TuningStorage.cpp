// Reading control files and other text lists through the main storage.
#include "Engine/Storage/TuningStorage.h"

#include "Engine/Storage/OpenFile.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/TuningControl.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>

void ReadLinesFromStorage(const char* name, std::vector<std::string>& lines)
{
    const std::optional<std::vector<char>> bytes = Storage::ReadWholeFile(name);
    if (!bytes || bytes->empty())
    {
        LogPrint(GlobalLog, "Error: Failed to open strings file name \"%s\".\n", name);
        return;
    }
    const std::string text(bytes->begin(), bytes->end());
    boost::algorithm::split(lines, text, boost::algorithm::is_any_of("\n\r"));
}

bool TuningControl::LoadFromStorage(const std::string& path, int mode)
{
    std::vector<std::string> lines;
    ReadLinesFromStorage(path.c_str(), lines);
    // Pieces are split at "\r" as well as "\n", so a logged line number counts pieces.
    return LoadLines(lines, mode, path);
}
