// The size of an open file in 64 bits. The C library's ftell is 32-bit here (long), so a file of
// 4 GiB and more would read as its size less a multiple of 4 GiB; every reader that takes a size
// from a stream takes it here and refuses what is larger than it allows.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// The bytes of the stream, its position kept; -1 when the stream cannot seek.
int64_t GetStreamSize(FILE* stream);

// The bytes of the file the path names, without opening it; -1 when there is no such file.
int64_t GetFileSizeAt(const std::string& path);
