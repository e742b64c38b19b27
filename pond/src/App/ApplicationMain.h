// The renderer's entry point as every build of it runs: the application made from the entry
// point's own command line, created, run and shut down. Test builds give their own application class.
//   return RunApplication<CPondwickApp>(instance, commandLine);   // in WinMain
#pragma once

#include <windows.h>

// The exit code of the run, 0 when the application could not be created.
template <class Application>
int RunApplication(HINSTANCE instance, const char* commandLine)
{
    // The entry point's own line: a program path with "/w" in it must not switch modes.
    Application application(commandLine ? commandLine : "");
    int exitCode = 0;
    if (SUCCEEDED(application.Create(instance)))
        exitCode = application.Run();
    application.Shutdown();
    return exitCode;
}
