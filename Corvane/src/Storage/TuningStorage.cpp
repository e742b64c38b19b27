// Reading control files and other text lists through the main storage.
#include "Engine/Storage/TuningStorage.h"

#include "Engine/Storage/MainStorage.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/TuningControl.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>

void ReadLinesFromStorage(const char* name, std::vector<std::string>& lines)
{
    Storage::CMainStorage* storage = Storage::GetMainStorage();
    Storage::IStorageFile* file = storage->Open(name);
    const int size = file ? file->GetSize() : 0;
    if (size <= 0)
    {
        LogPrint(GlobalLog, "Error: Failed to open strings file name \"%s\".\n", name);
        storage->Close(file);
        return;
    }
    std::string text(size_t(size), '\0');
    file->Read(&text[0], size);
    storage->Close(file);
    boost::algorithm::split(lines, text, boost::algorithm::is_any_of("\n\r"));
}

bool TuningControl::LoadFromStorage(const std::string& path, int mode)
{
    std::vector<std::string> lines;
    ReadLinesFromStorage(path.c_str(), lines);
    // Pieces are split at "\r" as well as "\n", so a logged line number counts pieces.
    return LoadLines(lines, mode, path);
}
