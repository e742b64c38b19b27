/*
 * Reads texts for display from the running module and other files: the major and minor file
 * version, a named string from a file's version resource, a build hash kept as a module resource,
 * and a title notice with the current year. Each returns an empty string when its data can't be
 * read.
 */
#include "Engine/Shell/ProductTexts.h"

#include "Engine/Utils/ModuleResource.h"
#include "Engine/Utils/SystemHelpers.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
// The whole version resource of the file; empty when it has none readable.
std::vector<char> ReadVersionData(const std::string& path)
{
    if (path.empty())
        return {};
    DWORD handle = 0;
    // The first call only sizes the buffer for the second.
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    if (size == 0)
        return {};
    std::vector<char> data(size);
    if (!GetFileVersionInfoA(path.c_str(), 0, size, data.data()))
        return {};
    return data;
}
}  // namespace

std::string ReadProgramFileVersion()
{
    std::vector<char> data = ReadVersionData(GetModulePath());
    VS_FIXEDFILEINFO* info = nullptr;
    UINT infoSize = 0;
    if (data.empty() || !VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&info), &infoSize) || !info ||
        infoSize < sizeof(VS_FIXEDFILEINFO))
        return std::string();
    char version[32] = {};
    // Only the most significant half is used: dwFileVersionMS 0x00030002 gives "3.2".
    snprintf(version, sizeof(version), "%u.%u", unsigned(HIWORD(info->dwFileVersionMS)),
             unsigned(LOWORD(info->dwFileVersionMS)));
    return version;
}

std::string ReadFileVersionText(const std::string& path, const char* name)
{
    std::vector<char> data = ReadVersionData(path);
    struct STranslation
    {
        WORD language;
        WORD codePage;
    };
    STranslation* translation = nullptr;
    UINT translationSize = 0;
    if (data.empty() ||
        !VerQueryValueA(data.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                        &translationSize) ||
        !translation || translationSize < sizeof(STranslation))
        return std::string();
    char block[128] = {};
    snprintf(block, sizeof(block), "\\StringFileInfo\\%04X%04X\\%s", unsigned(translation->language),
             unsigned(translation->codePage), name);
    char* text = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(data.data(), block, reinterpret_cast<void**>(&text), &length) || !text)
        return std::string();
    // strnlen keeps the text within the returned length whether or not it ends in a terminator.
    return std::string(text, strnlen(text, length));
}

std::string LoadBuildHash()
{
    const void* data = nullptr;
    size_t size = 0;
    if (!FindModuleResource("BUILDHASH", MAKEINTRESOURCEA(10), data, size) || !data)
        return std::string();
    const char* text = static_cast<const char*>(data);
    size_t length = 0;
    // The resource need not be terminated; the text stops at the first NUL or at the resource's
    // end.
    while (length < size && text[length] != '\0')
        ++length;
    return std::string(text, length);
}

std::string MakeTitleNotice(const std::string& makerName)
{
    SYSTEMTIME now = {};
    // GetSystemTime gives UTC, so around New Year the year may differ from the local one; the
    // notice is cut at 63 characters.
    GetSystemTime(&now);
    char notice[64] = {};
    snprintf(notice, sizeof(notice), "\x99 \xA9 %u %s", unsigned(now.wYear), makerName.c_str());
    return notice;
}
