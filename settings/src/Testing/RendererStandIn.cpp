// Stands in for the renderer program in the settings program's tests. It writes its command line
// and its current folder, one a line in UTF-8, to "StandIn.txt" beside itself, then stays until the test
// sets the event "Pondwick renderer stand-in release" (at most a minute).
#include "Engine/Utils/SystemHelpers.h"

#include <windows.h>

#include <cstdio>
#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    const HANDLE release = CreateEventA(nullptr, TRUE, FALSE, "Pondwick renderer stand-in release");
    const std::wstring module = GetModulePathW();
    const std::wstring report = module.substr(0, module.rfind(L'\\') + 1) + L"StandIn.txt";
    wchar_t folder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, folder);
    if (FILE* file = _wfopen(report.c_str(), L"w"))
    {
        fprintf(file, "%s\n%s\n", WideToMultiByte(GetCommandLineW(), CP_UTF8).c_str(),
                WideToMultiByte(folder, CP_UTF8).c_str());
        fclose(file);
    }
    WaitForSingleObject(release, 60000);
    CloseHandle(release);
    return 0;
}
