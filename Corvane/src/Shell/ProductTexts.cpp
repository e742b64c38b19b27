#include "Engine/Shell/ProductTexts.h"

#include "Engine/Utils/ModuleResource.h"
#include "Engine/Utils/SystemHelpers.h"

#include <windows.h>

#include <cstdio>
#include <vector>

std::string ReadProgramFileVersion()
{
    const std::string path = GetModulePath();
    if (path.empty())
        return std::string();
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    if (size == 0)
        return std::string();
    std::vector<char> data(size);
    if (!GetFileVersionInfoA(path.c_str(), 0, size, data.data()))
        return std::string();
    VS_FIXEDFILEINFO* info = nullptr;
    UINT infoSize = 0;
    if (!VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&info), &infoSize) || !info ||
        infoSize < sizeof(VS_FIXEDFILEINFO))
        return std::string();
    char version[32] = {};
    snprintf(version, sizeof(version), "%u.%u", unsigned(HIWORD(info->dwFileVersionMS)),
             unsigned(LOWORD(info->dwFileVersionMS)));
    return version;
}

std::string LoadBuildHash()
{
    const void* data = nullptr;
    size_t size = 0;
    if (!FindModuleResource("BUILDHASH", MAKEINTRESOURCEA(10), data, size) || !data)
        return std::string();
    const char* text = static_cast<const char*>(data);
    size_t length = 0;
    while (length < size && text[length] != '\0')
        ++length;
    return std::string(text, length);
}

std::string MakeTitleNotice(const std::string& makerName)
{
    SYSTEMTIME now = {};
    GetSystemTime(&now);
    char notice[64] = {};
    snprintf(notice, sizeof(notice), "\x99 \xA9 %u %s", unsigned(now.wYear), makerName.c_str());
    return notice;
}
