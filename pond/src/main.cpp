// Entry point of the renderer program.
#include "Engine/Log.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    GlobalLog.Open("Pondwick.log");
    LogPrint(GlobalLog, "Pondwick 3D Screensaver\n");
    return 0;
}
