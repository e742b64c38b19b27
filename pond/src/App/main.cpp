// Entry point of the renderer program.
#include "PondwickApp.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    // The entry point's own line: a program path with "/w" in it must not switch modes.
    CPondwickApp application(commandLine ? commandLine : "");
    int exitCode = 0;
    if (SUCCEEDED(application.Create(instance)))
        exitCode = application.Run();
    application.Shutdown();
    return exitCode;
}
