// The screensaver application's part in the wallpaper behind the desktop icons: the user's desktop
// picture, style and colour are replaced while the overlay output shows frames and given back on
// every way out of the run: the end of the main loop, an early end of the process, and a crash or
// a failed start (the fatal-error hook). A desktop that a killed run left replaced is given back
// at the next start.
#include "Engine/Shell/ScreensaverApp.h"

#include "Engine/D3DApplication/DesktopWallpaper.h"
#include "Engine/Utils/Log.h"

namespace
{
// The hook that was in place before the wallpaper's restore went in front of it.
FatalErrorHookFunction g_PreviousFatalErrorHook = nullptr;

// Runs on whichever thread failed, while the main thread may still draw: it only touches the
// desktop's settings, never the renderers.
void RestoreDesktopThenFail()
{
    if (CD3DApplication* application = g_pActiveApplication)
    {
        if (application->IsWallpaperMode() && application->Wallpaper().GetOutput())
        {
            LogPrint(GlobalLog, "Restoring the desktop wallpaper before the error report.\n");
            application->Wallpaper().RestoreDesktop();
        }
    }
    if (g_PreviousFatalErrorHook)
        g_PreviousFatalErrorHook();
}
}  // namespace

// Once the crash handling is in place: the restore goes in front of its hook (once a process),
// and what an earlier run left is mended before the desktop path is chosen.
void CScreensaverApp::PrepareWallpaperDesktop()
{
    if (!IsWallpaperMode())
        return;
    if (FatalErrorHook != RestoreDesktopThenFail)
    {
        g_PreviousFatalErrorHook = FatalErrorHook;
        FatalErrorHook = RestoreDesktopThenFail;
    }
    DesktopWallpaper leftover(Wallpaper().GetDesktopSystem(), Wallpaper().GetSavedStateKey());
    leftover.RestoreLeftoverDesktop();
}

// Once the device exists: the overlay output shows the key-coloured picture in place of the user's.
void CScreensaverApp::SetUpWallpaperOutput()
{
    if (!IsWallpaperMode() || !Wallpaper().IsLive())
        return;
    DesktopWallpaper* output = Wallpaper().GetOutput();
    if (output && output->IsActive())
        output->SetDesktopWallpaper();
}

// The user's picture, style and colour come back, the renderers go, and composition is switched
// on again only when this run switched it off.
void CScreensaverApp::FinishWallpaperRun()
{
    if (DesktopWallpaper* output = Wallpaper().GetOutput())
    {
        if (output->IsActive())
            output->RestoreDesktopWallpaper();
        output->ReleaseRenderers();
        output->RestoreComposition();
    }
    Wallpaper().Release();
}

// The process ends without the rest of the teardown (a failed device set-up, for one).
void CScreensaverApp::RestoreWallpaperBeforeExit()
{
    if (IsWallpaperMode())
        Wallpaper().RestoreDesktop();
}
