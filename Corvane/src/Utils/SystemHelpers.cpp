/*
 * Windows helpers for files, paths, text encoding, locale queries, angles and colours. File
 * helpers open with stdio and take the size from GetStreamSize. The module path helpers grow their
 * buffer until the whole program path fits. The directory helpers cut that path just after its
 * last backslash. Locale and token queries answer with a fixed fallback when the system call
 * fails.
 */
#include "Engine/Utils/SystemHelpers.h"

#include "Engine/Utils/FileSize.h"
#include "Engine/Utils/Log.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// A size the stream cannot report comes back as 0, just like a missing file; only pExists tells a
// missing file from an empty one.
int64_t GetFileSizeByName(const char* fileName, bool* pExists)
{
    FILE* file = fopen(fileName, "rb");
    if (pExists != nullptr)
        *pExists = file != nullptr;
    if (file == nullptr)
        return 0;
    const int64_t size = GetStreamSize(file);
    fclose(file);
    return size < 0 ? 0 : size;
}

// Refuses, logging what and the path, a file that does not open, whose size is unknown or above
// maxSize, or that reads short. In the first two cases bytes is left untouched.
bool ReadDiskFile(const std::string& path, uint64_t maxSize, const char* what, std::vector<char>& bytes)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (!file)
    {
        LogPrint(GlobalLog, "%s refused: '%s' does not open\n", what, path.c_str());
        return false;
    }
    const int64_t size = GetStreamSize(file);
    if (size < 0 || uint64_t(size) > maxSize)
    {
        fclose(file);
        LogPrint(GlobalLog, "%s refused: '%s' holds %lld bytes, more than the %llu it may\n", what, path.c_str(),
                 static_cast<long long>(size), static_cast<unsigned long long>(maxSize));
        return false;
    }
    bytes.resize(size_t(size));
    // An empty file skips fread entirely.
    const size_t read = bytes.empty() ? 0 : fread(bytes.data(), 1, bytes.size(), file);
    fclose(file);
    if (read != bytes.size())
    {
        LogPrint(GlobalLog, "%s refused: '%s' reads %u of its %lld bytes\n", what, path.c_str(), unsigned(read),
                 static_cast<long long>(size));
        return false;
    }
    return true;
}

// Adds a backslash only to a non-empty folder not already ending in one: "C:\Temp" becomes
// "C:\Temp\", and "" stays "".
std::string WithFinalBackslash(std::string folder)
{
    if (!folder.empty() && folder.back() != '\\')
        folder += '\\';
    return folder;
}

std::string GetTemporaryFolder()
{
    char folder[MAX_PATH + 1] = {};
    // A path too long for the buffer comes back as the needed size, which the length check then
    // rejects; 0 means the call failed.
    const DWORD length = GetTempPathA(sizeof(folder), folder);
    return length > 0 && length < sizeof(folder) ? WithFinalBackslash(folder) : std::string();
}

// Cuts the string in place just after its last backslash; a path with no backslash becomes empty.
void KeepDirectoryPart(char* path)
{
    char* const lastBackslash = strrchr(path, '\\');
    if (lastBackslash == nullptr)
        path[0] = '\0';
    else
        lastBackslash[1] = '\0';
}

void GetModuleDirectory(char* buffer, size_t size)
{
    if (size == 0)
        return;
    // A path longer than the buffer is cut first, then at its last backslash, as the system's own
    // truncated answer would be.
    const std::string path = GetModulePath();
    // For size 4 and "C:\Apps\saver.exe", length is min(17, 3) = 3, so the copy is "C:\", and the
    // cut keeps "C:\".
    const size_t length = std::min(path.size(), size - 1);
    memcpy(buffer, path.data(), length);
    buffer[length] = '\0';
    KeepDirectoryPart(buffer);
}

namespace
{
// The program file's path through the A or W call: a path cut short would name another file, so the
// buffer grows until the whole path fits.
template <class Text, class Call>
Text ReadModulePath(Call getModuleFileName)
{
    // A returned length equal to the buffer size means the path was cut, so only a shorter length
    // is accepted; otherwise the buffer doubles.
    Text path(MAX_PATH, typename Text::value_type());
    for (;;)
    {
        const DWORD length = getModuleFileName(path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return Text();
        if (length < path.size())
        {
            path.resize(length);
            return path;
        }
        // Doubling from MAX_PATH (260) reaches 33280, and a cut path at that size gives up with an
        // empty result.
        if (path.size() >= 32768)
            return Text();
        path.resize(path.size() * 2);
    }
}
}  // namespace

std::string GetModulePath()
{
    return ReadModulePath<std::string>([](char* buffer, DWORD size) { return GetModuleFileNameA(nullptr, buffer, size); });
}

std::wstring GetModulePathW()
{
    return ReadModulePath<std::wstring>(
        [](wchar_t* buffer, DWORD size) { return GetModuleFileNameW(nullptr, buffer, size); });
}

std::wstring MultiByteToWide(const std::string& text, unsigned codepage)
{
    if (text.empty())
        return std::wstring();
    // The first call measures and the second converts into exactly that many characters. The input
    // length is passed explicitly, so embedded zeros are converted and no terminator is added.
    const int size = MultiByteToWideChar(codepage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (size <= 0)
        return std::wstring();
    std::wstring wide(size, L'\0');
    MultiByteToWideChar(codepage, 0, text.data(), static_cast<int>(text.size()), &wide[0], size);
    return wide;
}

std::string WideToMultiByte(const std::wstring& wide, unsigned codepage)
{
    if (wide.empty())
        return std::string();
    const int size = WideCharToMultiByte(codepage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                         nullptr, nullptr);
    if (size <= 0)
        return std::string();
    std::string text(size, '\0');
    WideCharToMultiByte(codepage, 0, wide.data(), static_cast<int>(wide.size()), &text[0], size, nullptr, nullptr);
    return text;
}

// Unlike the buffer form, no length limit applies here, and a path with no backslash gives an
// empty string.
std::string GetModuleDirectory()
{
    const std::string path = GetModulePath();
    const size_t lastBackslash = path.rfind('\\');
    return lastBackslash == std::string::npos ? std::string() : path.substr(0, lastBackslash + 1);
}

bool Is24HourClock()
{
    // Two chars hold the single digit plus its terminator; '1' means the 24-hour clock, and a
    // failed query answers false.
    char format[2] = {};
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_ITIME, format, sizeof(format)) == 0)
        return false;
    return format[0] == '1';
}

bool IsUserAdmin()
{
    // Builds the Administrators group SID and asks whether the caller's token belongs to it; any
    // failure answers false.
    SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    if (!AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0,
                                  0, 0, &administrators))
        return false;
    BOOL member = FALSE;
    if (!CheckTokenMembership(nullptr, administrators, &member))
        member = FALSE;
    FreeSid(administrators);
    return member != FALSE;
}

bool IsRegionNotUsOrBelize()
{
    constexpr DWORD kBelize = 24;
    constexpr DWORD kUnitedStates = 244;
    DWORD geoId = 0;
    // LOCALE_RETURN_NUMBER makes the call write a number into geoId; a failed query counts as
    // neither region.
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_IGEOID | LOCALE_RETURN_NUMBER, reinterpret_cast<char*>(&geoId),
                       sizeof(geoId)) == 0)
        return true;
    return geoId != kBelize && geoId != kUnitedStates;
}

float WrapAngle(float angle)
{
    // -0.5 gives fmod -0.5, plus 2 pi is 5.7831855; 7 gives 0.7168145.
    constexpr float kTwoPi = 6.2831855f;
    float wrapped = std::fmod(angle, kTwoPi);
    if (wrapped < 0)
        wrapped += kTwoPi;
    // A tiny negative remainder rounds up to 2 pi itself, which is 0 again.
    return wrapped < kTwoPi ? wrapped : 0.0f;
}

D3DCOLORVALUE MakeColor(float red, float green, float blue, float alpha)
{
    return D3DCOLORVALUE{red, green, blue, alpha};
}
