// The screensaver application's window procedure: which user input ends the screensaver (none ends
// the wallpaper), the wallpaper's tray commands, the settings-reload message, the mute message and
// the debug keys offered to products.
#include "Engine/Shell/ScreensaverApp.h"

#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Camera/ControlledCamera.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Sound/MusicPlayer.h"
#include "Engine/Utils/Log.h"
#include "ShellServices.h"
#include "WallpaperSteps.h"

#include <windowsx.h>

namespace
{
#ifndef WM_DWMCOMPOSITIONCHANGED
constexpr UINT WM_DWMCOMPOSITIONCHANGED = 0x031E;
#endif

const char kFreeFlyCameraName[] = "ControlledCamera";
const char kFirstSceneCameraName[] = "Camera01";
const char kSavedValuesFile[] = "values.txt";

// The log names the program that took the foreground by its window class: its title may be a
// document name or a mail subject, and the log travels with the error report.
void LogNewForegroundWindow()
{
    const HWND foreground = GetForegroundWindow();
    char className[256] = {};
    if (foreground && GetClassNameA(foreground, className, sizeof(className)) > 0)
        LogPrint(GlobalLog, "WM_ACTIVATE received. New foreground window: %s\n", className);
}

// Clears the active flag and asks the window to close.
void RequestClose(CScreensaverApp& app, HWND window)
{
    app.SetRenderingActive(false);
    PostMessageA(window, WM_CLOSE, 0, 0);
}

// Keys and buttons try the hot keys first; once the first frame is drawn any other key or button
// closes the screensaver.
void OnKeyOrButton(CScreensaverApp& app, Scene* ownScene, HWND window, UINT message, WPARAM wParam)
{
    if (app.Input().PressHotKey(wParam, message))
        return;

    Camera* const camera = ownScene ? ownScene->GetCurrentCamera() : nullptr;
    if (camera && camera->GetName() == kFreeFlyCameraName &&
        static_cast<CControlledCamera*>(camera)->IsControlKey(static_cast<int>(wParam)))
        return;
    if (!app.Input().IsArmed() || wParam == VK_SNAPSHOT)
        return;
    if (!(app.IsWallpaperMode() && app.Wallpaper().IsLive()))
        RequestClose(app, window);
}

// The first position the mouse reports is kept; any other closes, unless mouse closing is off.
void OnMouseMove(CScreensaverApp& app, HWND window, LPARAM lParam)
{
    if (!app.Input().IsArmed())
        return;
    if (app.Settings().GetInt("DisableOnMouseActivate") != 0 || (app.IsWallpaperMode() && app.Wallpaper().IsLive()))
        return;
    if (app.Input().IsCursorMoved(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)))
        RequestClose(app, window);
}

// True when the message is finished here; the framework does not see it then.
bool HandleScreensaverInput(CScreensaverApp& app, Scene* ownScene, HWND window, UINT message, WPARAM wParam,
                            LPARAM lParam)
{
    const bool wallpaperLive = app.IsWallpaperMode() && app.Wallpaper().IsLive();
    switch (message)
    {
    case WM_ACTIVATEAPP:
        if (!wParam && !wallpaperLive)
        {
            LogNewForegroundWindow();
            RequestClose(app, window);
        }
        return false;
    case WM_DESTROY:
        RequestClose(app, window);
        return false;
    case WM_SETCURSOR:
        if (!app.IsWallpaperMode() && !app.Devices().Wishes().bShowCursorFullscreen && !app.Devices().IsWindowed())
            SetCursor(nullptr);
        return true;
    case WM_SYSCOMMAND:
    {
        const WPARAM command = wParam & 0xFFF0;
        return command == SC_CLOSE || command == SC_SCREENSAVE;
    }
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        if (!app.IsWallpaperMode())
            OnKeyOrButton(app, ownScene, window, message, wParam);
        return false;
    case WM_MOUSEMOVE:
        if (!app.IsWallpaperMode())
            OnMouseMove(app, window, lParam);
        return false;
    case WM_USER:
        // wParam non-zero silences sounds and music, 0 gives them their volumes back.
        app.Sounds().Silence(wParam != 0);
        return false;
    }
    return false;
}
}  // namespace

LRESULT CScreensaverApp::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!Devices().GetDevice())
        return DefWindowProcA(window, message, wParam, lParam);

    const bool wallpaperLive = IsWallpaperMode() && Wallpaper().IsLive();
    if (wallpaperLive)
    {
        if (message == WM_DWMCOMPOSITIONCHANGED)
        {
            LogPrint(GlobalLog, "WM_DWMCOMPOSITIONCHANGED\n");
            ShowWallpaperStoppedBalloon(*this);
            SetRenderingActive(false);
            ShowWindow(window, SW_HIDE);
            RefreshDesktop();
        }
        if (message == WM_COMMAND && HIWORD(wParam) == 0)
        {
            OnTrayCommand(*this, LOWORD(wParam));
            return 0;
        }
        if (HandleWallpaperMessage(*this, window, message, wParam, lParam))
            return 0;
    }

    if (Windows().IsDwmWallpaper())
    {
        // Behind the desktop icons the window gets no input of its own.
        if (message == WM_DESTROY)
            RequestClose(*this, window);
    }
    else if (HandleScreensaverInput(*this, m_pMainScene.get(), window, message, wParam, lParam))
    {
        return message == WM_SETCURSOR ? TRUE : 0;
    }

    if (message == m_uReloadSettingsMessage && m_uReloadSettingsMessage != 0)
    {
        ReadSettings();
        m_WallpaperControl.ReadAutorunValue();
    }
    return CD3DApplication::HandleMessage(window, message, wParam, lParam);
}

bool CScreensaverApp::OnDebugKey(HWND, UINT message, WPARAM wParam, LPARAM)
{
    if (message != WM_KEYDOWN || !m_pMainScene)
        return false;
    if (wParam == VK_F1)
    {
        m_pMainScene->SetCurrentCamera(m_pMainScene->FindCamera(kFirstSceneCameraName));
        return true;
    }
    if (wParam == VK_F2)
    {
        m_pMainScene->SetCurrentCamera(CControlledCamera::GetInstance(m_pMainScene->GetCurrentCamera()));
        return true;
    }
    return false;
}

bool CScreensaverApp::OnTuningControlKey(HWND window, UINT message, WPARAM wParam, LPARAM)
{
    TuningControl& tuning = Tuning();
    if (!(*tuning.GetValuePointer("EnableControl") > 0.0f))
        return false;
    if (message != WM_KEYDOWN)
        return true;
    if (wParam == VK_ESCAPE)
    {
        if (tuning.GetRoot().IsModified())
            tuning.Save(kSavedValuesFile);
        RequestClose(*this, window);
    }
    tuning.OnKeyDown(static_cast<int>(wParam));
    return true;
}
