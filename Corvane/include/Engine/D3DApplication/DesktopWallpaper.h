// The wallpaper output of the overlay path: it remembers the user's desktop picture, its
// "WallpaperStyle" and the desktop background colour, replaces them with the key-coloured picture
// and the key colour while frames are shown, puts back what the user had, and owns the desktop
// renderer the frames go to. While the desktop is replaced its saved state is also kept under the
// product's key (HKCU), so a run that ended without restoring it is mended at the next start.
//
//   DesktopWallpaper output(GetRealDesktopSystem(), productKey);
//   output.RestoreLeftoverDesktop();
//   output.CreateOverlayRenderer(width, height);   // saves the desktop
//   output.SetDesktopWallpaper(); ... output.Render(pixels); ... output.RestoreDesktopWallpaper();
#pragma once

#include "Engine/D3DApplication/BitBltRenderer.h"
#include "Engine/D3DApplication/DesktopSystem.h"
#include "Engine/D3DApplication/OverlayRenderer.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

// The desktop colour the overlay shows through: RGB(16, 0, 16).
constexpr COLORREF kDesktopColorKey = 0x00100010;

class DesktopWallpaper
{
public:
    // savedStateKey: the HKCU key the saved desktop is kept under while it is replaced; none when empty.
    DesktopWallpaper(IDesktopSystem& system, std::string savedStateKey);
    ~DesktopWallpaper();
    DesktopWallpaper(const DesktopWallpaper&) = delete;
    DesktopWallpaper& operator=(const DesktopWallpaper&) = delete;

    HRESULT SaveDesktopWallpaper();
    HRESULT SetDesktopWallpaper();
    // Shows the overlay with the key colour and makes the desktop background that colour.
    HRESULT SetDesktopBackgroundColor();
    // Puts back the user's style, picture and colour, each only when it still is ours.
    HRESULT RestoreDesktopWallpaper();

    // Saves the desktop and makes the overlay renderer of the given size; on failure the output
    // stays inactive and the result is the renderer's.
    HRESULT CreateOverlayRenderer(uint32_t width, uint32_t height);
    HRESULT Render(const void* pixels);
    void ReleaseRenderers();
    bool IsActive() const { return m_bOutputActive; }
    void EnablePreconvertedFrames();
    DesktopRenderer* GetRenderer() const { return m_pRenderer; }

    bool IsWallpaperReplaced();
    bool IsStyleOtherThanStretch();
    bool IsBackgroundColorReplaced();

    // Switches desktop composition off when it is on, remembering that this run did.
    void SwitchCompositionOff();
    // Switches composition back on only when this run switched it off.
    void RestoreComposition();
    // Puts back a desktop that an earlier run replaced and never restored (it crashed or was
    // killed); true when there was one.
    bool RestoreLeftoverDesktop();

    const std::string& GetKeyPicturePath() const { return m_strKeyPicturePath; }

private:
    struct SavedDesktop
    {
        COLORREF BackgroundColor = 0;
        std::string strWallpaper;
    };

    void KeepSavedState();
    void ForgetSavedState();
    void WriteCompositionMark(bool switchedOff);

    IDesktopSystem& m_System;
    std::string m_strSavedStateKey;
    bool m_bOutputActive = false;
    DesktopRenderer* m_pRenderer = nullptr;
    std::unique_ptr<OverlayRenderer> m_pOverlayRenderer;
    std::unique_ptr<BitBltRenderer> m_pGdiRenderer;
    bool m_bSaved = false;
    SavedDesktop m_SavedDesktop;
    std::string m_strKeyPicturePath;
    std::string m_strSavedStyle;
    COLORREF m_ColorKey = 0;
    bool m_bManageBackgroundColor = false;
    bool m_bCompositionSwitchedOff = false;
};
