// Waits a minute, or less when the first argument says how many milliseconds, then ends with 0.
#include <windows.h>

#include <stdlib.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
{
    const long milliseconds = commandLine && *commandLine ? strtol(commandLine, NULL, 10) : 60000;
    Sleep(milliseconds > 0 ? (DWORD)milliseconds : 60000);
    return 0;
}
