// A desktop renderer that composes the frame under the desktop icons with GDI: the icon view is
// printed over the frame wherever it does not show the key colour, and the result is copied onto
// the view. Frames are bottom-up 24-bit DIBs of the renderer's size. Init, Render per frame, Release.
#pragma once

#include "Engine/D3DApplication/DesktopRenderer.h"
#include "Engine/D3DApplication/MemoryBitmap.h"

#include <cstdint>

class BitBltRenderer : public DesktopRenderer
{
public:
    BitBltRenderer() = default;

    HRESULT Init(uint32_t width, uint32_t height);
    HRESULT Render(const void* pixels) override;
    // Gives back the device contexts and bitmaps now; they also go with the object.
    HRESULT Release();

    HRESULT CreateDesktopCapture();
    HRESULT ReleaseDesktopCapture();
    HRESULT CreateFrameBitmap();
    HRESULT ReleaseFrameBitmap();

    HWND GetListView() const { return m_hListView; }

private:
    BITMAPINFOHEADER DescribeFrame() const;

    uint32_t m_nWidth = 0;
    uint32_t m_nHeight = 0;
    HWND m_hListView = nullptr;
    // The icon view as printed, the frame with the icons laid over it, and the frame itself.
    CMemoryBitmap m_Capture;
    CMemoryBitmap m_Compose;
    CMemoryBitmap m_Frame;
};
