// The wallpaper's desktop around the run (see WallpaperDesktop.h).
#include "WallpaperSteps.h"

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

void PrepareWallpaperDesktop(CScreensaverApp& app)
{
    if (!app.IsWallpaperMode())
        return;
    if (FatalErrorHook != RestoreDesktopThenFail)
    {
        g_PreviousFatalErrorHook = FatalErrorHook;
        FatalErrorHook = RestoreDesktopThenFail;
    }
    DesktopWallpaper leftover(app.Wallpaper().GetDesktopSystem(), app.Wallpaper().GetSavedStateKey());
    leftover.RestoreLeftoverDesktop();
}

void SetUpWallpaperOutput(CScreensaverApp& app)
{
    if (!app.IsWallpaperMode() || !app.Wallpaper().IsLive())
        return;
    DesktopWallpaper* output = app.Wallpaper().GetOutput();
    if (output && output->IsActive())
        output->SetDesktopWallpaper();
}

void FinishWallpaperRun(CScreensaverApp& app)
{
    if (DesktopWallpaper* output = app.Wallpaper().GetOutput())
    {
        if (output->IsActive())
            output->RestoreDesktopWallpaper();
        output->ReleaseRenderers();
        output->RestoreComposition();
    }
    app.Wallpaper().Release();
}
