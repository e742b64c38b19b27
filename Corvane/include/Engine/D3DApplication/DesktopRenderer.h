// A desktop renderer shows finished frames on the desktop behind the icons. Frames arrive as
// packed rows of four bytes a pixel (blue, green, red, unused: the X8R8G8B8 read-back), or, once
// SetPreconverted(true) was called, with Cb, Cr and Y in those bytes (the overlay shader's output).
// The wallpaper output owns its renderers and destroys each through its own class.
#pragma once

#include <windows.h>

class DesktopRenderer
{
public:
    virtual HRESULT Render(const void* pixels) = 0;
    // Shows the frames where the desktop shows the key colour.
    virtual HRESULT SetColorKey(COLORREF key) { return S_OK; }
    virtual bool IsInitialized() const { return m_bInitialized; }
    virtual void SetPreconverted(bool preconverted) { m_bPreconverted = preconverted; }

protected:
    DesktopRenderer() = default;
    ~DesktopRenderer() = default;
    DesktopRenderer(const DesktopRenderer&) = delete;
    DesktopRenderer& operator=(const DesktopRenderer&) = delete;

    bool m_bInitialized = false;
    bool m_bPreconverted = false;
};
