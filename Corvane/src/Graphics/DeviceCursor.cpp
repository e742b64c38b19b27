/*
 * Turns a window cursor into a Direct3D 9 device cursor. The cursor's mask bitmap, and its colour
 * bitmap when it has one, are read as 32-bit bottom-up pixels. They are then written into an
 * A8R8G8B8 scratch surface, which goes to SetCursorProperties with the cursor's hotspot. A masked
 * texel becomes 0, and any other texel takes its colour made opaque. A monochrome cursor has no
 * colour bitmap and takes its colours from the XOR half of its mask. SCursorResources owns every
 * GDI handle and the surface, so each early return gives them back.
 */
#include "Engine/Graphics/DXUtil.h"

#include "Engine/Utils/ComRef.h"

#include <cstdint>
#include <vector>

namespace
{
// Everything SetDeviceCursor takes, given back on every path.
struct SCursorResources
{
    // GetIconInfo creates the bitmaps in here for the caller to delete; the destructor does so.
    ICONINFO Info{};
    HDC hScreenDC = nullptr;
    HDC hMaskDC = nullptr;
    HDC hColorDC = nullptr;
    ComRef<IDirect3DSurface9> pSurface;

    // Each member is released only if it was made. The screen DC comes from GetDC, so it goes back
    // through ReleaseDC, not DeleteDC.
    ~SCursorResources()
    {
        if (Info.hbmMask)
            DeleteObject(Info.hbmMask);
        if (Info.hbmColor)
            DeleteObject(Info.hbmColor);
        if (hMaskDC)
            DeleteDC(hMaskDC);
        if (hColorDC)
            DeleteDC(hColorDC);
        if (hScreenDC)
            ReleaseDC(nullptr, hScreenDC);
    }
};

// The bitmap as bottom-up 32-bit pixels, rows of the given width.
bool ReadBitmapPixels(HDC hMemoryDC, HBITMAP hBitmap, LONG width, LONG height, std::vector<uint32_t>& pixels)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    pixels.assign(static_cast<size_t>(width) * height, 0);
    // A positive height with 32-bit BI_RGB gives bottom-up rows, whatever the bitmap's own format.
    // The call is false when no row is copied.
    return GetDIBits(hMemoryDC, hBitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS) != 0;
}
}

namespace DXUtil
{
HRESULT SetDeviceCursor(IDirect3DDevice9* pDevice, HCURSOR hCursor)
{
    if (!pDevice || !hCursor)
        return E_FAIL;
    SCursorResources resources;
    if (!GetIconInfo(hCursor, &resources.Info))
        return E_FAIL;
    BITMAP mask{};
    // The mask's size sets the size of both kinds of cursor.
    if (!GetObjectA(resources.Info.hbmMask, sizeof(mask), &mask) || mask.bmWidth <= 0 || mask.bmHeight <= 0)
        return E_FAIL;

    const bool monochrome = resources.Info.hbmColor == nullptr;
    const LONG width = mask.bmWidth;
    const LONG sourceHeight = mask.bmHeight;
    // A monochrome cursor's mask holds the AND half above the XOR half.
    const LONG imageHeight = monochrome ? sourceHeight / 2 : sourceHeight;
    // A mask one row tall halves to 0.
    if (imageHeight <= 0)
        return E_FAIL;

    // The scratch pool keeps the surface lockable by the CPU.
    HRESULT hr = pDevice->CreateOffscreenPlainSurface(width, imageHeight, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH,
                                                      &resources.pSurface, nullptr);
    if (FAILED(hr))
        return hr;
    if (!resources.pSurface)
        return E_FAIL;

    resources.hScreenDC = GetDC(nullptr);
    resources.hMaskDC = CreateCompatibleDC(resources.hScreenDC);
    if (!resources.hMaskDC)
        return E_FAIL;
    std::vector<uint32_t> maskPixels;
    if (!ReadBitmapPixels(resources.hMaskDC, resources.Info.hbmMask, width, sourceHeight, maskPixels))
        return E_FAIL;
    std::vector<uint32_t> colorPixels;
    if (!monochrome)
    {
        resources.hColorDC = CreateCompatibleDC(resources.hScreenDC);
        if (!resources.hColorDC)
            return E_FAIL;
        if (!ReadBitmapPixels(resources.hColorDC, resources.Info.hbmColor, width, imageHeight, colorPixels))
            return E_FAIL;
    }

    D3DLOCKED_RECT locked;
    hr = resources.pSurface->LockRect(&locked, nullptr, 0);
    if (FAILED(hr))
        return hr;
    const std::vector<uint32_t>& colors = monochrome ? maskPixels : colorPixels;
    // In bottom-up rows, index base - 1 - y is top-down row y. For a 32 x 64 monochrome mask, y =
    // 0 reads mask row 63, the top of the AND half, and colour row 31, the top of the XOR half.
    const LONG maskRowBase = monochrome ? sourceHeight : imageHeight;
    for (LONG y = 0; y < imageHeight; ++y)
    {
        // DIB rows run bottom-up.
        const uint32_t* const colorRow = &colors[static_cast<size_t>(imageHeight - 1 - y) * width];
        const uint32_t* const maskRow = &maskPixels[static_cast<size_t>(maskRowBase - 1 - y) * width];
        // Rows step by Pitch, which can be wider than width * 4 bytes.
        uint32_t* const target = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
        // A set mask bit gives 0, fully transparent, whatever the colour; any other texel is its
        // colour with alpha forced to 0xFF.
        for (LONG x = 0; x < width; ++x)
            target[x] = maskRow[x] != 0 ? 0 : (colorRow[x] | 0xFF000000u);
    }
    resources.pSurface->UnlockRect();

    hr = pDevice->SetCursorProperties(resources.Info.xHotspot, resources.Info.yHotspot, resources.pSurface.Get());
    // Any success code comes back as S_OK.
    return FAILED(hr) ? hr : S_OK;
}
}
