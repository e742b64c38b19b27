// The desktop renderer of the overlay wallpaper path: a DirectDraw 7 overlay flip chain in a packed
// YCbCr format ("UYVY", else "YUY2") over the whole primary surface, shown through a destination
// colour key, so the frames appear wherever the desktop shows the key colour. Init once, then
// SetColorKey to show it, Render each frame, ReleaseDirectDraw at the end. Main thread only.
#pragma once

#include "Engine/D3DApplication/DesktopRenderer.h"
#include "Engine/D3DApplication/DesktopSystem.h"
#include "Engine/Utils/ComRef.h"

#include <ddraw.h>

#include <cstdint>

class OverlayRenderer : public DesktopRenderer
{
public:
    // The DirectDraw object comes from the system's display driver.
    explicit OverlayRenderer(IDesktopSystem& system);
    ~OverlayRenderer() = default;

    HRESULT Init(uint32_t width, uint32_t height);
    // The DirectDraw object, its cooperative level, the primary surface and its pixel format.
    HRESULT InitDirectDraw();
    HRESULT CreateOverlay();
    // Shows the overlay with this destination colour key; the key is remembered for restores.
    HRESULT SetColorKey(COLORREF key) override;
    HRESULT Render(const void* pixels) override;
    HRESULT RenderRgb(const void* pixels);
    HRESULT RenderPreconverted(const void* pixels);
    // Writes the frame upside down into the front surface in floating point, without flipping.
    HRESULT RenderFlipped(const void* pixels);
    HRESULT ReleaseDirectDraw();

    const DDPIXELFORMAT& GetOverlayFormat() const { return m_OverlayFormat; }
    COLORREF GetOverlayColorKey() const { return m_OverlayColorKey; }

private:
    HRESULT RestoreLostSurfaces();
    HRESULT RenderPairs(const void* pixels, bool preconverted);
    bool IsYuy2() const;

    IDesktopSystem& m_System;
    uint32_t m_nWidth = 0;
    uint32_t m_nHeight = 0;
    DDPIXELFORMAT m_OverlayFormat = {};
    ComRef<IDirectDraw7> m_pDirectDraw;
    ComRef<IDirectDrawSurface7> m_pPrimarySurface;
    ComRef<IDirectDrawSurface7> m_pOverlaySurface;
    ComRef<IDirectDrawSurface7> m_pOverlayBackBuffer;
    COLORREF m_OverlayColorKey = 0;
};
