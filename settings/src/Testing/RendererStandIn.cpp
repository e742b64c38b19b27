// Stands in for the renderer program in the settings program's tests. It writes its command line
// and its current folder, one a line, to "StandIn.txt" beside itself, then stays until the test
// sets the event "Pondwick renderer stand-in release" (at most a minute).
#include "Engine/Utils/SystemHelpers.h"

#include <windows.h>

#include <cstdio>
#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    const HANDLE release = CreateEventA(nullptr, TRUE, FALSE, "Pondwick renderer stand-in release");
    const std::string report = GetModuleDirectory() + "StandIn.txt";
    char folder[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, folder);
    if (FILE* file = fopen(report.c_str(), "w"))
    {
        fprintf(file, "%s\n%s\n", GetCommandLineA(), folder);
        fclose(file);
    }
    WaitForSingleObject(release, 60000);
    CloseHandle(release);
    return 0;
}
