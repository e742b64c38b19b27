// The renderer's entry point as every build of it runs: the application made from the entry
// point's own command line, created, run and shut down. Test builds give their own application class.
//   return RunApplication<CPondwickApp>(instance, commandLine);   // in WinMain
#pragma once

#include <windows.h>

// The exit code of the run; when the application could not be created, the one its instance guard
// gives (another instance held on), else 0.
template <class Application>
int RunApplication(HINSTANCE instance, const char* commandLine)
{
    // The entry point's own line: a program path with "/w" in it must not switch modes.
    Application application(commandLine ? commandLine : "");
    int exitCode = 0;
    if (SUCCEEDED(application.Create(instance)))
        exitCode = application.Run();
    else
        exitCode = application.Instance().GetExitCodeWithoutRun();
    application.Shutdown();
    return exitCode;
}
