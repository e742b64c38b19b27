// A stand-in for the desktop shell, for tests of the wallpaper behind the desktop icons where the
// system has no shell windows (as under Wine): it makes "Progman" ("Program Manager"), and when
// asked with message 0x052C it makes the worker window holding the icon view ("SHELLDLL_DefView"
// with its "SysListView32") and the worker window after it that hosts wallpapers, as the shell of
// Windows 8 and later does. Every 0x052C is answered with 0 and recorded as a line
// "0x052C <wParam> <lParam>" in the record file.
//
//   DesktopShellFixture.exe <record file> [stray]
//
// "stray" leaves out the worker window after the icon view. The named event
// "PondwickDesktopShellFixtureReady" is set once Progman exists; WM_CLOSE to Progman ends the program.
#include <windows.h>

#include <cstdio>
#include <string>

namespace
{
constexpr UINT kSpawnWallpaperLayer = 0x052C;
constexpr char kReadyEventName[] = "PondwickDesktopShellFixtureReady";

std::string g_strRecordPath;
bool g_bStray = false;
bool g_bWorkersMade = false;

void Register(const char* name, WNDPROC procedure)
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BACKGROUND + 1);
    windowClass.lpszClassName = name;
    RegisterClassA(&windowClass);
}

HWND Make(const char* className, const char* title, HWND parent)
{
    const DWORD style = parent ? WS_CHILD | WS_VISIBLE : WS_POPUP;
    return CreateWindowExA(0, className, title, style, 0, 0, 320, 240, parent, nullptr, GetModuleHandleA(nullptr),
                           nullptr);
}

void Record(WPARAM wParam, LPARAM lParam)
{
    FILE* file = fopen(g_strRecordPath.c_str(), "a");
    if (!file)
        return;
    fprintf(file, "0x052C %llu %lld\n", static_cast<unsigned long long>(wParam), static_cast<long long>(lParam));
    fclose(file);
}

// A new top-level window goes above the older ones: the wallpaper host, made first, is the worker
// window that follows the icon host in the Z order.
void MakeWorkerWindows()
{
    if (g_bWorkersMade)
        return;
    g_bWorkersMade = true;
    if (!g_bStray)
        Make("WorkerW", "", nullptr);
    const HWND iconHost = Make("WorkerW", "", nullptr);
    const HWND view = Make("SHELLDLL_DefView", "", iconHost);
    Make("SysListView32", "FolderView", view);
}

LRESULT CALLBACK ProgmanProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kSpawnWallpaperLayer)
    {
        Record(wParam, lParam);
        MakeWorkerWindows();
        return 0;
    }
    if (message == WM_CLOSE)
    {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        fprintf(stderr, "usage: DesktopShellFixture <record file> [stray]\n");
        return 2;
    }
    g_strRecordPath = argv[1];
    g_bStray = argc > 2 && std::string(argv[2]) == "stray";

    Register("Progman", ProgmanProc);
    Register("WorkerW", DefWindowProcA);
    Register("SHELLDLL_DefView", DefWindowProcA);
    Register("SysListView32", DefWindowProcA);
    const HWND progman = Make("Progman", "Program Manager", nullptr);
    if (!progman)
        return 1;
    const HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, kReadyEventName);
    SetEvent(ready);

    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0)
    {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    CloseHandle(ready);
    return 0;
}
