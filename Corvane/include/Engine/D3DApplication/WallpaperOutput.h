// The wallpaper output of the frame step: while it is live and the shell's wallpaper set-up has
// made the desktop output, each frame is drawn into the wallpaper target and handed to the desktop
// instead of being presented. The set-up fills it; the application owns what it holds.
#pragma once

#include "Engine/Utils/ComRef.h"
#include "Engine/Utils/RefCounter.h"

#include <d3d9.h>

#include <memory>
#include <string>

class CManagedTexture;
class DesktopWallpaper;
class IDesktopSystem;

class CWallpaperOutput
{
public:
    CWallpaperOutput();
    ~CWallpaperOutput();
    CWallpaperOutput(const CWallpaperOutput&) = delete;
    CWallpaperOutput& operator=(const CWallpaperOutput&) = delete;

    bool IsLive() const { return m_bWallpaperOutputLive; }
    void SetLive(bool live) { m_bWallpaperOutputLive = live; }
    // Live with a desktop output: frames go to the desktop.
    bool IsDrawing() const { return m_bWallpaperOutputLive && m_pWallpaperOutput; }

    // The scene's render target, the lockable copy in system memory and the target of the YCbCr
    // conversion, all of the back buffer's size.
    CManagedTexture* GetTarget() const { return m_pWallpaperTarget.Get(); }
    void SetTarget(CountedRef<CManagedTexture> target);
    IDirect3DTexture9* GetReadback() const { return m_pWallpaperReadback.Get(); }
    void SetReadback(ComRef<IDirect3DTexture9> readback) { m_pWallpaperReadback = std::move(readback); }
    CManagedTexture* GetConverted() const { return m_pWallpaperConverted.Get(); }
    void SetConverted(CountedRef<CManagedTexture> converted);
    IDirect3DPixelShader9* GetOverlayShader() const { return m_pOverlayShader.Get(); }
    void SetOverlayShader(ComRef<IDirect3DPixelShader9> shader) { m_pOverlayShader = std::move(shader); }

    DesktopWallpaper* GetOutput() const { return m_pWallpaperOutput.get(); }
    void SetOutput(std::unique_ptr<DesktopWallpaper> output);
    // What the desktop output works on; tests hand in a fake.
    IDesktopSystem& GetDesktopSystem() const { return *m_pDesktopSystem; }
    void SetDesktopSystem(IDesktopSystem& system) { m_pDesktopSystem = &system; }

    // The HKCU key the replaced desktop is kept under until it is restored (the desktop is the
    // user's own): the application's product key. Without one nothing is kept.
    const std::string& GetSavedStateKey() const { return m_strSavedStateKey; }
    void SetSavedStateKey(std::string key) { m_strSavedStateKey = std::move(key); }

    // One wallpaper render error is logged a run; true for the first.
    bool TakeErrorLogTurn();
    // The key colour goes to the desktop once, after the first frames.
    bool IsBackgroundColorSet() const { return m_bBackgroundColorSet; }
    void MarkBackgroundColorSet() { m_bBackgroundColorSet = true; }
    // True until the first frame has been handed to the desktop.
    bool IsFirstFrame() const { return m_bFirstFrame; }
    void MarkFirstFrameDone() { m_bFirstFrame = false; }

    // Makes the target render target 0 (with the device's depth surface) while frames go to the
    // desktop; a target that cannot be set turns the output off, so frames are presented again.
    void SetRenderTarget(IDirect3DDevice9* device);
    // Puts the user's desktop back and switches composition on again when this run switched it off:
    // for the paths that end the run early.
    void RestoreDesktop();
    // The converted target, the desktop output, the target, the read-back copy and the shader.
    void Release();

private:
    bool m_bWallpaperOutputLive = false;
    CountedRef<CManagedTexture> m_pWallpaperTarget;
    ComRef<IDirect3DTexture9> m_pWallpaperReadback;
    CountedRef<CManagedTexture> m_pWallpaperConverted;
    ComRef<IDirect3DPixelShader9> m_pOverlayShader;
    std::unique_ptr<DesktopWallpaper> m_pWallpaperOutput;
    IDesktopSystem* m_pDesktopSystem;
    std::string m_strSavedStateKey;
    bool m_bWallpaperErrorLogged = false;
    bool m_bBackgroundColorSet = false;
    bool m_bFirstFrame = true;
};
