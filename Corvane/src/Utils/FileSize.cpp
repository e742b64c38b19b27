/*
 * Reports a file's size in bytes, either for an open stream by seeking to its end and back or for
 * a path from its attributes; -1 means failure or a directory.
 */
#include "Engine/Utils/FileSize.h"

#include <windows.h>

int64_t GetStreamSize(FILE* stream)
{
    const int64_t position = _ftelli64(stream);
    if (position < 0 || _fseeki64(stream, 0, SEEK_END) != 0)
        return -1;
    const int64_t size = _ftelli64(stream);
    _fseeki64(stream, position, SEEK_SET);
    return size;
}

int64_t GetFileSizeAt(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return -1;
    return static_cast<int64_t>(static_cast<uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow);
}
