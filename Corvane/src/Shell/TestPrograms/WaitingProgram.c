// Waits a minute, or less when the first argument says how many milliseconds, then ends with 0.
// The rest of the line after the first argument, when there is one, names a mutex that the program
// holds meanwhile, as a renderer instance holds its mode's.
#include <windows.h>

#include <stdlib.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
{
    char* rest = NULL;
    const long milliseconds = commandLine && *commandLine ? strtol(commandLine, &rest, 10) : 60000;
    if (rest && *rest == ' ' && rest[1] != '\0')
        CreateMutexA(NULL, TRUE, rest + 1);
    Sleep(milliseconds > 0 ? (DWORD)milliseconds : 60000);
    return 0;
}
