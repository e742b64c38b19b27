// The renderer with a line in its log at every change of the pond camera: which camera comes on in
// which round, the process's working set and committed private bytes, the bytes in use in the
// program's own heap (the C runtime's: the engine and the pond) and in the process heap (the
// system's libraries: Direct3D, D3DX, sound), and the device buffers and textures the engine has
// made (the buffers net of those released, the textures summed since the start). What none of the
// heaps holds belongs to the graphics driver below Direct3D. Its control file changes the camera
// every second; once every camera has been shown twice it ends. The cameras come in least-used
// order, so the first round shows each camera once and the second each once more: what fills once
// per camera grows over the first round only, a leak goes on growing over the second.
// tools/cameramemory.sh runs it at quality 3 in an 800 x 600 display and prints the figures.
#include "App/ApplicationMain.h"
#include "App/PondwickApp.h"
#include "App/Testing/PondAppAccess.h"
#include "Cameras/CameraLogic.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Utils/Log.h"

#include <windows.h>
#include <malloc.h>
#include <psapi.h>

namespace
{
constexpr double kMegabyte = 1024.0 * 1024.0;
constexpr int kRounds = 2;

// Block by block, with the heap locked meanwhile.
double HeapBytesInUse(HANDLE heap)
{
    double bytes = 0.0;
    PROCESS_HEAP_ENTRY entry = {};
    if (!HeapLock(heap))
        return 0.0;
    while (HeapWalk(heap, &entry))
    {
        if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)
            bytes += entry.cbData;
    }
    HeapUnlock(heap);
    return bytes;
}

class CCameraMemoryApp : public CPondwickApp
{
public:
    using CPondwickApp::CPondwickApp;

    void RenderScene() override
    {
        CPondwickApp::RenderScene();
        const CCameraLogic* const cameras = CPondAppAccess::CameraLogic(*this);
        if (!cameras || cameras->GetCurrentNumber() == m_nShownCamera)
            return;
        m_nShownCamera = cameras->GetCurrentNumber();
        const int count = static_cast<int>(CPondAppAccess::Cameras(*this).size());
        // The first line is the first camera's first frame, before any change.
        const int shown = m_nChanges++;
        LogMemory(shown, count);
        if (shown >= kRounds * count)
            CloseRenderer();
    }

private:
    // "shown" cameras have gone before this one: round 1 while fewer than the count have. The
    // private bytes are the committed ones (Wine leaves the extended counters' PrivateUsage at 0).
    void LogMemory(int shown, int count) const
    {
        PROCESS_MEMORY_COUNTERS counters = {};
        counters.cb = sizeof(counters);
        if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters)))
        {
            LogPrint(GlobalLog, "Camera memory: no process memory figures (error %lu)\n", GetLastError());
            return;
        }
        const double programHeap = HeapBytesInUse(reinterpret_cast<HANDLE>(_get_heap_handle()));
        const double systemHeap = HeapBytesInUse(GetProcessHeap());
        const CDeviceManager& manager = *CDeviceManager::GetInstance();
        const double buffers = manager.GetVertexBufferMemory() + double(manager.GetIndexBufferMemory());
        const double textures = manager.GetLoadedTextureMemory() + double(manager.GetCreatedTextureMemory());
        LogPrint(GlobalLog,
                 "Camera memory: %i shown, camera %i of %i, round %i: working set %.2f MB, private %.2f MB, "
                 "program heap %.2f MB, system heap %.2f MB, buffers %.2f MB, textures %.2f MB\n",
                 shown, m_nShownCamera + 1, count, shown / count + 1, counters.WorkingSetSize / kMegabyte,
                 counters.PagefileUsage / kMegabyte, programHeap / kMegabyte, systemHeap / kMegabyte,
                 buffers / kMegabyte, textures / kMegabyte);
    }

    int m_nShownCamera = -1;
    int m_nChanges = 0;
};
}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    return RunApplication<CCameraMemoryApp>(instance, commandLine);
}
