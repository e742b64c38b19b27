// One plain screensaver start that two suites look at, made by the first test that asks and kept
// for the program: started while a wallpaper's pause event waits, with sound and music on, listened
// to once its first frame is drawn, silenced and given its sound back by WM_USER, then closed. The
// screensaver's tests check the pause, the run until the close and the log's start and teardown;
// the sound's tests what was heard and the log's sound lines. A start until the first frame costs
// tens of seconds in software, so the two do not pay it twice.
#pragma once

#include "RendererProcess.h"
#include "RunLogFolder.h"
#include "SoundCapture.h"

#include <memory>
#include <string>

namespace RendererTest
{
// The file the runs' ALSA set-up writes what is played into, in the test program's folder.
constexpr char kRunCaptureFile[] = "PondSoundCapture.raw";

// What the running renderer plays in the next milliseconds.
inline CSoundCapture::SLevels ListenFor(CSoundCapture& capture, DWORD milliseconds)
{
    capture.Mark();
    Sleep(milliseconds);
    return capture.Measure();
}

struct SClosedScreensaverRun
{
    bool bPauseEventMade = false;
    bool bStarted = false;
    bool bWallpaperPaused = false;
    // The first frame came while the program still ran.
    bool bDrawn = false;
    bool bWindowFound = false;
    CSoundCapture::SLevels Playing;
    CSoundCapture::SLevels Silenced;
    CSoundCapture::SLevels Back;
    // Of the close by WM_CLOSE; -1 when it was never closed that way.
    int nExitCode = -1;
    std::string strLog;
};

inline const SClosedScreensaverRun& ClosedScreensaverRun()
{
    static const std::unique_ptr<SClosedScreensaverRun> made = [] {
        auto run = std::make_unique<SClosedScreensaverRun>();
        const CRunLogFolder folder("ClosedScreensaverRun");
        const std::string logPath = folder.GetPath() + "\\Pondwick.log";
        const CScopedRegistryText soundOn(kProductKey, "DisableSound", nullptr);
        const CScopedRegistryText musicOn(kProductKey, "DisableMusic", nullptr);
        // The wallpaper's pause event, as a running wallpaper instance holds it.
        const HANDLE pause = CreateEventA(nullptr, FALSE, FALSE, "Brightmoor Animated Wallpaper pause event");
        run->bPauseEventMade = pause != nullptr;
        CSoundCapture capture(kRunCaptureFile);
        const CRendererProcess renderer("", folder.GetPath());
        run->bStarted = renderer.IsStarted();
        if (pause)
        {
            run->bWallpaperPaused = WaitForSingleObject(pause, kRunLimitMilliseconds) == WAIT_OBJECT_0;
            CloseHandle(pause);
        }
        // The renderer has drawn its first frame (it logs the video memory in use once).
        const auto drawn = [&] { return ReadText(logPath).find("Total video memory used") != std::string::npos; };
        run->bDrawn = run->bStarted && WaitUntil([&] { return drawn() || !renderer.IsRunning(); }) && renderer.IsRunning();
        const HWND window = run->bDrawn ? renderer.FindMainWindow() : nullptr;
        run->bWindowFound = window != nullptr;
        if (window)
        {
            // The sounds fade in over the first three seconds of the run.
            Sleep(4000);
            run->Playing = ListenFor(capture, 2500);
            PostMessageA(window, WM_USER, 1, 0);
            Sleep(700);
            run->Silenced = ListenFor(capture, 2000);
            PostMessageA(window, WM_USER, 0, 0);
            Sleep(700);
            run->Back = ListenFor(capture, 2500);
            run->nExitCode = renderer.CloseAndWait();
        }
        run->strLog = ReadText(logPath);
        return run;
    }();
    return *made;
}
}  // namespace RendererTest
