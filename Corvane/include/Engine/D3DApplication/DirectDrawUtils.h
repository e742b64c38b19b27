// Helpers for DirectDraw 7 surfaces, used by the overlay desktop renderer: capability and pixel
// format queries, surface creation, colour controls, locking, and a writer of 24-bit BMP files from
// a GDI bitmap. The DirectDraw interfaces are borrowed; results are the DirectDraw codes unchanged.
#pragma once

#include <windows.h>
#include <ddraw.h>

#include <cstdint>

// The overlay capabilities of a DirectDraw driver.
struct OverlayCaps
{
    bool bOverlay;
    bool bStretch;
    bool bSourceColorKey;
    bool bDestColorKey;
    bool bColorControl;
    bool bFourCCCopy;
    float fMinStretch;
    float fMaxStretch;
    bool bAlignBoundarySource;
    bool bAlignSizeSource;
    bool bAlignBoundaryDest;
    bool bAlignSizeDest;
    uint32_t uAlignSizeDest;
};

// A pixel format with the shift, value mask and loss of each channel (red, green, blue, alpha).
struct SurfaceFormat
{
    DDPIXELFORMAT PixelFormat;
    uint8_t Shift[4];
    uint8_t ValueMask[4];
    uint8_t Loss[4];
    uint32_t uBytesPerPixel;
};

// Options of CreateDirectDrawSurface, combined with |.
enum SurfaceOptions : uint32_t
{
    kSurfaceTexture = 0x01,
    kSurface3DDevice = 0x02,
    kSurfacePalettised = 0x04,
    kSurfaceSystemMemory = 0x08,
    kSurfacePrimary = 0x10,
    kSurfaceOverlayChain = 0x20,
    kSurfacePrimaryChain = 0x40,
    kSurfaceClear = 0x80,
    kSurfaceMipChain = 0x200,
};

// The packed YCbCr formats an overlay is made in, in the order they are tried.
enum OverlayFormatIndex : int
{
    kOverlayUyvy = 0,
    kOverlayYuy2 = 1,
    kOverlayFormatCount = 2,
};
// The four-character code of a format, first character in the lowest byte.
DWORD OverlayFourCC(int format);
// The description of a two-surface overlay flip chain in video memory in one of those formats.
DDSURFACEDESC2 DescribeOverlaySurface(uint32_t width, uint32_t height, int format);

bool HasAllBits(uint32_t value, uint32_t mask);
uint32_t LowestSetBit(uint32_t value);
uint32_t CountSetBits(uint32_t value);
// A negative value becomes 0, one above the maximum becomes the maximum.
void ClampToRange(LONG* value, LONG maximum);

HRESULT GetDriverCaps(IDirectDraw7* directDraw, DDCAPS_DX7* caps);
HRESULT GetOverlayCaps(IDirectDraw7* directDraw, OverlayCaps* caps);
HRESULT GetSurfacePixelFormat(IDirectDrawSurface7* surface, SurfaceFormat* format);
// Fills the whole surface with the value 0.
HRESULT ClearSurface(IDirectDrawSurface7* surface);
HRESULT CreateDirectDrawSurface(IDirectDraw7* directDraw, uint32_t width, uint32_t height, uint32_t options,
                                uint8_t backBufferCount, const DDPIXELFORMAT* pixelFormat,
                                IDirectDrawSurface7** surface);
// Tries "UYVY", then "YUY2"; returns the index of the format made (its pixel format goes to
// pixelFormat when one is given), or -1 after logging that neither could be made.
int CreateOverlaySurface(IDirectDraw7* directDraw, uint32_t width, uint32_t height, IDirectDrawSurface7** surface,
                         DDPIXELFORMAT* pixelFormat);
// Moves one colour control (a DDCOLOR_* flag) by a number of steps; returns the flags the driver
// reported, so a step of 0 asks which controls exist.
DWORD AdjustColorControl(IDirectDrawColorControl* control, DWORD type, int step);
// Locks the whole surface for writing and returns its memory (null on failure); the caller unlocks.
void* LockSurface(IDirectDrawSurface7* surface, LONG* pitch);

// The length of a 24-bit BMP row of the given width: three bytes a pixel padded to four.
uint32_t BitmapRowLength(uint32_t width);
// The header of a bottom-up 24-bit RGB bitmap (positive height) with the given image size.
BITMAPINFOHEADER Describe24BitBitmap(uint32_t width, uint32_t height, uint32_t imageSize);
// Writes the bitmap as a bottom-up 24-bit BMP file; nothing is written when the bitmap cannot be
// read or the file cannot be made.
void SaveBitmapToFile(const char* fileName, HDC deviceContext, HBITMAP bitmap, uint32_t width, uint32_t height);
