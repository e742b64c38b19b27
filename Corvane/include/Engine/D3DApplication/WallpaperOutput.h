// The wallpaper output of the frame step: while it is live and the shell has made its desktop
// renderer, each frame is drawn into the wallpaper target and handed to the desktop instead of
// being presented. The shell's wallpaper set-up fills it; the application owns what it holds.
#pragma once

#include "Engine/Utils/RefCounter.h"

#include <d3d9.h>

#include <memory>

class CManagedTexture;

// The desktop renderer state of the wallpaper path; the screensaver shell derives its renderer.
class CDesktopRenderer
{
public:
    virtual ~CDesktopRenderer() = default;
};

class CWallpaperOutput
{
public:
    CWallpaperOutput();
    ~CWallpaperOutput();
    CWallpaperOutput(const CWallpaperOutput&) = delete;
    CWallpaperOutput& operator=(const CWallpaperOutput&) = delete;

    bool IsLive() const { return m_bWallpaperOutputLive; }
    void SetLive(bool live) { m_bWallpaperOutputLive = live; }
    // Live with a desktop renderer: frames go to the desktop.
    bool IsDrawing() const { return m_bWallpaperOutputLive && m_pDesktopRenderer; }

    CManagedTexture* GetTarget() const { return m_pWallpaperTarget.Get(); }
    void SetTarget(CountedRef<CManagedTexture> target);
    CManagedTexture* GetOverlayTarget() const { return m_pOverlayTarget.Get(); }
    void SetOverlayTarget(CountedRef<CManagedTexture> target);
    CDesktopRenderer* GetDesktopRenderer() const { return m_pDesktopRenderer.get(); }
    void SetDesktopRenderer(std::unique_ptr<CDesktopRenderer> renderer) { m_pDesktopRenderer = std::move(renderer); }

    // Makes the target render target 0 (with the device's depth surface) while frames go to the
    // desktop; a target that cannot be set turns the output off, so frames are presented again.
    void SetRenderTarget(IDirect3DDevice9* device);
    // The overlay target, the desktop renderer and the wallpaper target, in this order.
    void Release();

private:
    bool m_bWallpaperOutputLive = false;
    CountedRef<CManagedTexture> m_pWallpaperTarget;
    CountedRef<CManagedTexture> m_pOverlayTarget;
    std::unique_ptr<CDesktopRenderer> m_pDesktopRenderer;
};
