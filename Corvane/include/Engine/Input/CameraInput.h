// What the controlled cameras read of the user's input beside the DirectInput mouse: key states,
// the cursor and the rectangle of the window that bounds mouse control. The system's own input is
// the default; tests put a scripted one in its place.
#pragma once

#include <windows.h>

class ICameraInput
{
public:
    // GetKeyState of the virtual key: bits 0xF000 for down, 0x000F for toggled.
    virtual SHORT GetKeyState(int virtualKey) const = 0;
    virtual bool GetCursorPos(POINT& point) const = 0;
    virtual void SetCursorPos(int x, int y) = 0;
    virtual void ShowCursor(bool show) = 0;
    virtual bool GetWindowRect(HWND window, RECT& rect) const = 0;

protected:
    ~ICameraInput() = default;
};

// The keyboard, cursor and windows of this desktop.
ICameraInput& GetSystemCameraInput();
