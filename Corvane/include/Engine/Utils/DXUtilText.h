// Text conversion between the ANSI code page and wide characters, a debugger trace of a result and
// the processor's time-stamp counter: the small helpers of the DXUtil unit that need no device.
#pragma once

#include <windows.h>

#include <cstdint>

namespace DXUtil
{
// Size in characters of the destination; -1 means the source length plus one.
void AnsiToWide(wchar_t* destination, const char* source, int size);
void WideToAnsi(char* destination, const wchar_t* source, int size);
// -1 copies the whole text with its zero; otherwise exactly count characters, as strncpy does.
void CopyAnsiText(char* destination, const char* source, int count);

HRESULT TraceResult(const char* file, long line, HRESULT result, const char* message);
uint64_t ReadTimeStamp();
} // namespace DXUtil
