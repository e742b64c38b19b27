// Entry point of the renderer program.
#include "Engine/Utils/Log.h"
#include "PondDemoApp.h"

#include <memory>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    GlobalLog.Open("Pondwick.log");
    const auto application = std::make_unique<CPondDemoApp>(GetCommandLineA());
    // Stays 1 when Create fails, so a failed start ends with a non-zero exit code.
    int exitCode = 1;
    if (SUCCEEDED(application->Create(instance)))
        exitCode = application->Run();
    // Called whether or not Create succeeded, so it also runs after a failed start.
    application->Shutdown();
    return exitCode;
}
