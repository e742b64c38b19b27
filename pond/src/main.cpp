// Entry point of the renderer program.
#include "Engine/Utils/Log.h"
#include "PondDemoApp.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    GlobalLog.Open("Pondwick.log");
    auto* application = new CPondDemoApp(GetCommandLineA());
    int exitCode = 1;
    if (SUCCEEDED(application->Create(instance)))
        exitCode = application->Run();
    application->Shutdown();
    delete application;
    return exitCode;
}
