#include "Engine/Utils/FileSize.h"

int64_t GetStreamSize(FILE* stream)
{
    const int64_t position = _ftelli64(stream);
    if (position < 0 || _fseeki64(stream, 0, SEEK_END) != 0)
        return -1;
    const int64_t size = _ftelli64(stream);
    _fseeki64(stream, position, SEEK_SET);
    return size;
}
