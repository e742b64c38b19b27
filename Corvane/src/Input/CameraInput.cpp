/*
 * Adapts the camera input interface to Windows. Each method forwards to the Win32 function of the
 * same name and turns a BOOL result into bool.
 */
#include "Engine/Input/CameraInput.h"

namespace
{
class CSystemCameraInput final : public ICameraInput
{
public:
    SHORT GetKeyState(int virtualKey) const override { return ::GetKeyState(virtualKey); }
    bool GetCursorPos(POINT& point) const override { return ::GetCursorPos(&point) != FALSE; }
    void SetCursorPos(int x, int y) override { ::SetCursorPos(x, y); }
    void ShowCursor(bool show) override { ::ShowCursor(show ? TRUE : FALSE); }
    bool GetWindowRect(HWND window, RECT& rect) const override { return ::GetWindowRect(window, &rect) != FALSE; }
};
}  // namespace

ICameraInput& GetSystemCameraInput()
{
    // A function-local static, built on the first call and shared by every caller.
    static CSystemCameraInput input;
    return input;
}
