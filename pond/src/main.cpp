// Entry point of the renderer program. Until the application object runs here, the renderer writes
// the description of the machine to its log and ends.
#include "Engine/Log.h"
#include "Engine/SystemInfo.h"
#include "Engine/VideoMemory.h"

#include <mmsystem.h>

namespace
{
void LogDefaultAdapter()
{
    IDirect3D9* const direct3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (direct3D == nullptr)
        return;
    D3DADAPTER_IDENTIFIER9 identifier = {};
    if (SUCCEEDED(direct3D->GetAdapterIdentifier(D3DADAPTER_DEFAULT, 0, &identifier)))
    {
        uint32_t monitorMemory = 0;
        GetAdapterMemoryWmi(direct3D->GetAdapterMonitor(D3DADAPTER_DEFAULT), &monitorMemory);
        LogAdapterIdentifier(identifier, ChooseVideoMemory(monitorMemory));
    }
    direct3D->Release();
}
}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    GlobalLog.Open("Pondwick.log");
    LogPrint(GlobalLog, "Pondwick 3D Screensaver\n");
    TIMECAPS caps = {};
    if (timeGetDevCaps(&caps, sizeof(caps)) == TIMERR_NOERROR)
        LogPrint(GlobalLog, "Multimedia timer resolution: %u\n", caps.wPeriodMin);
    LogSystemInfo();
    LogDefaultAdapter();
    GlobalLog.Close();
    return 0;
}
