// Text conversion, debugger trace and the processor's time-stamp counter.
#include "Engine/Utils/DXUtilText.h"

#include <intrin.h>

#include <cstdio>
#include <cstring>
#include <cwchar>

namespace DXUtil
{
// Size counts destination elements, terminator included, and -1 means the source length plus one.
// The last element is always zeroed, so size 3 keeps at most two characters; a zero or other
// negative size writes nothing.
void AnsiToWide(wchar_t* destination, const char* source, int size)
{
    if (!destination || !source)
        return;
    if (size == -1)
        size = int(std::strlen(source)) + 1;
    if (size <= 0)
        return;
    MultiByteToWideChar(CP_ACP, 0, source, -1, destination, size - 1);
    destination[size - 1] = 0;
}

void WideToAnsi(char* destination, const wchar_t* source, int size)
{
    if (!destination || !source)
        return;
    if (size == -1)
        size = int(std::wcslen(source)) + 1;
    if (size <= 0)
        return;
    WideCharToMultiByte(CP_ACP, 0, source, -1, destination, size - 1, nullptr, nullptr);
    destination[size - 1] = 0;
}

// A count of -1 copies the whole text with its zero. A positive count goes through strncpy: a
// source that long leaves no terminator, and a shorter one is zero-filled up to count. Any other
// count copies nothing.
void CopyAnsiText(char* destination, const char* source, int count)
{
    if (!destination || !source)
        return;
    if (count == -1)
        std::strcpy(destination, source);
    else if (count > 0)
        std::strncpy(destination, source, size_t(count));
}

// Returns result unchanged, so a caller can return the traced call directly.
HRESULT TraceResult(const char* file, long line, HRESULT result, const char* message)
{
    char text[256];
    std::snprintf(text, sizeof(text), "%s(%ld): ", file ? file : "", line);
    OutputDebugStringA(text);
    OutputDebugStringA(message ? message : "");
    if (FAILED(result))
    {
        std::snprintf(text, sizeof(text), "(hr=%08lx)\n", static_cast<unsigned long>(result));
        OutputDebugStringA(text);
    }
    OutputDebugStringA("\n");
    return result;
}

uint64_t ReadTimeStamp()
{
    return __rdtsc();
}
} // namespace DXUtil
