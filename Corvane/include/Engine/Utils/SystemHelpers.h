// Small queries of the system, the locale and the file system, and two value helpers.
#pragma once

#include <windows.h>

#include <d3d9types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Size in bytes of the named file (64 bits), 0 when it cannot be opened; pExists (when given) tells which.
int64_t GetFileSizeByName(const char* fileName, bool* pExists = nullptr);
// The whole named file, when it opens, holds at most maxSize bytes and reads whole. Each refusal is
// logged as "<what> refused: ..." with the path.
bool ReadDiskFile(const std::string& path, uint64_t maxSize, const char* what, std::vector<char>& bytes);

// The program file's whole path, of any length; empty when it cannot be read whole.
std::string GetModulePath();
// The same in UTF-16, for folders whose names the ANSI code page cannot hold.
std::wstring GetModulePathW();
// Text of a code page (CP_ACP, CP_UTF8, ...) to UTF-16 and back; empty when it does not convert.
std::wstring MultiByteToWide(const std::string& text, unsigned codepage);
std::string WideToMultiByte(const std::wstring& wide, unsigned codepage);
// The folder of the program file with its trailing backslash; empty when the path has no backslash.
void GetModuleDirectory(char* buffer, size_t size);
// The same of any length; empty when the program's path cannot be read whole.
std::string GetModuleDirectory();
// The folder with a backslash at its end (an empty text stays empty).
std::string WithFinalBackslash(std::string folder);
// The user's temporary folder with its final backslash; empty when it cannot be read.
std::string GetTemporaryFolder();
// Cuts a path after its last backslash (empty when it has none).
void KeepDirectoryPart(char* path);

bool Is24HourClock();
// True when the process token is a member of the built-in Administrators group.
bool IsUserAdmin();
// False only when the user's region is known to be the United States or Belize.
bool IsRegionNotUsOrBelize();

// The angle in radians brought into [0, 2 pi).
float WrapAngle(float angle);

D3DCOLORVALUE MakeColor(float red, float green, float blue, float alpha);
