// Entry point of the renderer program.
#include "App/ApplicationMain.h"
#include "App/PondwickApp.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    return RunApplication<CPondwickApp>(instance, commandLine);
}
