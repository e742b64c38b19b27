// The window procedure of every window of the class: the desktop-wallpaper child ignores what would
// raise or activate it; the ordinary windows follow user activity, power messages and full screen.
#include "Engine/D3DApplication/D3DApplication.h"

#include <windowsx.h>

namespace
{
// For the desktop-wallpaper child, messages that would activate, focus, raise or paint it are
// swallowed; all others go to the default procedure.
LRESULT HandleWallpaperChildMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_ACTIVATE:
    case WM_SETFOCUS:
    case WM_NCPAINT:
        return 0;
    case WM_PAINT:
        // Validating marks the window painted, so Windows stops resending WM_PAINT.
        ValidateRect(window, nullptr);
        return 0;
    case WM_ERASEBKGND:
        // A nonzero result tells Windows the background is already handled, so nothing is erased.
        return 1;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_WINDOWPOSCHANGING:
        // The flags are added to every position change, keeping the z-order and blocking
        // activation whatever the caller asked.
        reinterpret_cast<WINDOWPOS*>(lParam)->flags |= SWP_NOZORDER | SWP_NOACTIVATE;
        return 0;
    case WM_NCHITTEST:
        // HTTRANSPARENT passes mouse input on to the windows beneath.
        return HTTRANSPARENT;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
}  // namespace

LRESULT CD3DApplication::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // WM_CLOSE is handled first for every window, the wallpaper child included.
    if (message == WM_CLOSE)
        return CloseWindowAndQuit(window);
    if (m_Windows.IsDwmWallpaper())
        return HandleWallpaperChildMessage(window, message, wParam, lParam);

    const bool fullScreen = !m_Devices.IsWindowed();
    switch (message)
    {
    case WM_SETCURSOR:
        // In full screen, once started and rendering, the cursor is hidden unless wallpaper mode
        // is on or the wishes ask to show it. TRUE keeps the default procedure from setting a
        // cursor again.
        if (m_bRenderingActive && m_bStarted && fullScreen)
        {
            if (!m_bWallpaperMode && !m_Devices.Wishes().bShowCursorFullscreen)
                SetCursor(nullptr);
            return TRUE;
        }
        break;
    case WM_NCHITTEST:
        // In full screen every point counts as client area, so there are no borders to drag.
        if (fullScreen)
            return HTCLIENT;
        break;
    case WM_SYSCOMMAND:
        // The low four bits of wParam are used by the system, so they are masked off before
        // comparing.
        switch (wParam & 0xFFF0)
        {
        case SC_KEYMENU:
        case SC_SIZE:
        case SC_MOVE:
            // Returning 1 without default handling blocks the menu key, sizing and moving in full
            // screen.
            if (fullScreen)
                return 1;
            break;
        case SC_MONITORPOWER:
            // The monitor power command is noted and still passed to the default procedure.
            m_Power.OnMonitorPowerCommand();
            break;
        }
        break;
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        m_Power.OnUserActivity(window);
        break;
    case WM_MOUSEMOVE:
        m_Power.OnMouseMove(window, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        break;
    case WM_POWERBROADCAST:
        return m_Power.OnPowerBroadcast(window, wParam, lParam);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CD3DApplication::CloseWindowAndQuit(HWND window)
{
    // Cleanup runs and the screensaver flag is cleared before the window is destroyed and the quit
    // message posted.
    Cleanup();
    m_Power.System().SetScreensaverRunning(FALSE);
    DestroyWindow(window);
    PostQuitMessage(0);
    return 0;
}
