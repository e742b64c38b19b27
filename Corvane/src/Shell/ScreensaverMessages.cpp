// The screensaver application's window procedure: which user input ends the screensaver (none ends
// the wallpaper), the wallpaper's tray commands, the settings-reload message, the mute message and
// the debug keys offered to products.
#include "Engine/Shell/ScreensaverApp.h"

#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Scene/Camera/ControlledCamera.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Sound/MusicPlayer.h"
#include "Engine/Utils/Log.h"

#include <windowsx.h>

#include <algorithm>

namespace
{
#ifndef WM_DWMCOMPOSITIONCHANGED
constexpr UINT WM_DWMCOMPOSITIONCHANGED = 0x031E;
#endif

const char kFreeFlyCameraName[] = "ControlledCamera";
const char kFirstSceneCameraName[] = "Camera01";

bool IsControlHeld()
{
    constexpr SHORT kDownBits = static_cast<SHORT>(0xF000);
    return (GetKeyState(VK_LCONTROL) & kDownBits) != 0 || (GetKeyState(VK_RCONTROL) & kDownBits) != 0;
}

// The log names the program that took the foreground by its window class: its title may be a
// document name or a mail subject, and the log travels with the error report.
void LogNewForegroundWindow()
{
    const HWND foreground = GetForegroundWindow();
    char className[256] = {};
    if (foreground && GetClassNameA(foreground, className, sizeof(className)) > 0)
        LogPrint(GlobalLog, "WM_ACTIVATE received. New foreground window: %s\n", className);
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
            ShowWallpaperStoppedBalloon();
            SetRenderingActive(false);
            ShowWindow(window, SW_HIDE);
            RefreshDesktop();
        }
        if (message == WM_COMMAND && HIWORD(wParam) == 0)
        {
            OnTrayCommand(LOWORD(wParam));
            return 0;
        }
        if (HandleWallpaperMessage(window, message, wParam, lParam) == 0)
            return 0;
    }

    if (Windows().IsDwmWallpaper())
    {
        // Behind the desktop icons the window gets no input of its own.
        if (message == WM_DESTROY)
            RequestClose(window);
    }
    else if (HandleScreensaverInput(window, message, wParam, lParam))
    {
        return message == WM_SETCURSOR ? TRUE : 0;
    }

    if (message == m_uReloadRegInfoMessage && m_uReloadRegInfoMessage != 0)
    {
        ReadSettings();
        ReadAutorunValue();
    }
    return CD3DApplication::HandleMessage(window, message, wParam, lParam);
}

// True when the message is finished here; the framework does not see it then.
bool CScreensaverApp::HandleScreensaverInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const bool wallpaperLive = IsWallpaperMode() && Wallpaper().IsLive();
    switch (message)
    {
    case WM_ACTIVATEAPP:
        if (!wParam && !wallpaperLive)
        {
            LogNewForegroundWindow();
            RequestClose(window);
        }
        return false;
    case WM_DESTROY:
        RequestClose(window);
        return false;
    case WM_SETCURSOR:
        if (!IsWallpaperMode() && !Devices().Wishes().bShowCursorFullscreen && !Devices().IsWindowed())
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
        if (!IsWallpaperMode())
            OnKeyOrButton(window, message, wParam, lParam);
        return false;
    case WM_MOUSEMOVE:
        if (!IsWallpaperMode())
            OnMouseMove(window, message, wParam, lParam);
        return false;
    case WM_USER:
        OnUserMessage(window, message, wParam, lParam);
        return false;
    }
    return false;
}

void CScreensaverApp::RequestClose(HWND window)
{
    SetRenderingActive(false);
    PostMessageA(window, WM_CLOSE, 0, 0);
}

bool CScreensaverApp::OnKeyOrButton(HWND window, UINT message, WPARAM wParam, LPARAM)
{
    if (!IsControlHeld())
    {
        for (const CHotKey& key : m_HotKeys)
        {
            if (key.uVirtualKey == wParam && key.uMessage == message && key.OnPress && key.OnPress(key.Argument))
                return true;
        }
    }

    Camera* const camera = m_pMainScene ? m_pMainScene->GetCurrentCamera() : nullptr;
    if (camera && camera->GetName() == kFreeFlyCameraName &&
        static_cast<CControlledCamera*>(camera)->IsControlKey(static_cast<int>(wParam)))
        return true;

    if (!m_bInputArmed)
        return true;
    if (wParam == VK_SNAPSHOT)
        return false;
    if (!(IsWallpaperMode() && Wallpaper().IsLive()))
        RequestClose(window);
    return false;
}

bool CScreensaverApp::OnMouseMove(HWND window, UINT, WPARAM, LPARAM lParam)
{
    if (!m_bInputArmed)
        return true;
    if (m_Settings.GetInt("DisableOnMouseActivate") != 0 || (IsWallpaperMode() && Wallpaper().IsLive()))
        return false;

    const int32_t x = GET_X_LPARAM(lParam);
    const int32_t y = GET_Y_LPARAM(lParam);
    if (m_nFirstCursorX == -1)
        m_nFirstCursorX = x;
    if (m_nFirstCursorY == -1)
        m_nFirstCursorY = y;
    if (x != m_nFirstCursorX || y != m_nFirstCursorY)
        RequestClose(window);
    return false;
}

bool CScreensaverApp::OnUserMessage(HWND, UINT, WPARAM wParam, LPARAM)
{
    const bool silence = wParam != 0;
    SetSoundsVolume(silence ? 0 : 100, false);
    if (m_pMusicPlayer)
    {
        const int volume = silence ? 0 : std::max(0, m_Settings.GetInt("MusicVolumePercentage"));
        m_pMusicPlayer->SetVolume(static_cast<uint32_t>(volume));
    }
    return false;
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
