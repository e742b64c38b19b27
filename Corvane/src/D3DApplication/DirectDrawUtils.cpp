/*
 * Builds DirectDraw surface descriptions from option bits, creates and clears surfaces, queries
 * overlay and pixel-format capabilities, steps overlay colour controls, and writes a GDI bitmap to
 * a 24-bit file. CreateDirectDrawSurface fills a zeroed description in three passes (caps, pixel
 * format, use) that must run in that order. CreateOverlaySurface walks the FourCC table until the
 * driver accepts a format. Colour controls move through a fixed table of step sizes and upper
 * limits and are then clamped, and the bit helpers turn channel masks into a shift, width and loss
 * per channel.
 */
#include "Engine/D3DApplication/DirectDrawUtils.h"

#include "Engine/Utils/Log.h"

#include <cstdio>
#include <vector>

namespace
{
// Each entry is four characters plus its terminator. The index is the format number that
// CreateOverlaySurface returns, so this order is also the order of preference.
constexpr const char kOverlayFourCCs[kOverlayFormatCount][5] = {"UYVY", "YUY2"};
// Overlay, flip, complex, video memory.
constexpr DWORD kOverlayChainCaps = DDSCAPS_OVERLAY | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_VIDEOMEMORY;
// Driver stretch factors are given in thousandths.
constexpr float kStretchUnit = 0.001f;
// 14 plus 40 bytes, so the pixel data starts at offset 54 of the file.
constexpr uint32_t kBitmapHeadersSize = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);

// The mip levels of a chain down to 2 pixels on the smaller side.
DWORD MipLevelCount(uint32_t width, uint32_t height)
{
    // Counts the halvings of the smaller side while it exceeds 2. For 512 x 64 the side goes 64,
    // 32, 16, 8, 4, 2, giving 6 levels; 256 x 256 gives 8, and any side of 2 or less gives 1.
    DWORD levels = 1;
    for (uint32_t side = width < height ? width : height; side > 2; side /= 2)
        ++levels;
    return levels;
}

// Assigns dwFlags and dwCaps outright, so it must run before the two passes that OR into them. A
// primary surface takes no size and gets a back-buffer count only with kSurfacePrimaryChain and a
// count above zero. An overlay chain gets its count even when that count is zero.
void DescribeSurfaceCaps(uint32_t width, uint32_t height, uint32_t options, uint8_t backBufferCount,
                         DDSURFACEDESC2& desc)
{
    if (options & kSurfacePrimary)
    {
        desc.dwFlags = DDSD_CAPS;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
        if ((options & kSurfacePrimaryChain) && backBufferCount > 0)
        {
            desc.dwFlags |= DDSD_BACKBUFFERCOUNT;
            desc.ddsCaps.dwCaps |= DDSCAPS_FLIP | DDSCAPS_COMPLEX;
            desc.dwBackBufferCount = backBufferCount;
        }
        return;
    }
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc.dwWidth = width;
    desc.dwHeight = height;
    if (options & kSurfaceOverlayChain)
    {
        desc.ddsCaps.dwCaps = kOverlayChainCaps;
        desc.dwFlags |= DDSD_BACKBUFFERCOUNT;
        desc.dwBackBufferCount = backBufferCount;
    }
}

void DescribeSurfaceFormat(uint32_t options, const DDPIXELFORMAT* pixelFormat, DDSURFACEDESC2& desc)
{
    // An explicit pixel format wins, and the palettised option is then ignored.
    if (pixelFormat)
    {
        desc.ddpfPixelFormat = *pixelFormat;
        desc.dwFlags |= DDSD_PIXELFORMAT;
        return;
    }
    if (options & kSurfacePalettised)
    {
        desc.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
        desc.ddpfPixelFormat.dwFlags = DDPF_RGB | DDPF_PALETTEINDEXED8;
        desc.ddpfPixelFormat.dwRGBBitCount = 8;
        desc.dwFlags |= DDSD_PIXELFORMAT;
    }
}

void DescribeSurfaceUse(uint32_t width, uint32_t height, uint32_t options, DDSURFACEDESC2& desc)
{
    // The mip chain option has effect only together with kSurfaceTexture.
    if (options & kSurfaceTexture)
    {
        desc.ddsCaps.dwCaps |= DDSCAPS_TEXTURE;
        if (options & kSurfaceMipChain)
        {
            desc.ddsCaps.dwCaps |= DDSCAPS_MIPMAP | DDSCAPS_COMPLEX;
            desc.dwFlags |= DDSD_MIPMAPCOUNT;
            desc.dwMipMapCount = MipLevelCount(width, height);
        }
    }
    if (options & kSurface3DDevice)
        desc.ddsCaps.dwCaps |= DDSCAPS_3DDEVICE;
    if (options & kSurfaceSystemMemory)
        desc.ddsCaps.dwCaps |= DDSCAPS_SYSTEMMEMORY;
}

// How far one step moves each colour control, and its upper limit (0: none; the lower is 0).
struct ColorControlStep
{
    // The DDCOLOR_ flag that selects this control in the driver's flags.
    DWORD dwType;
    // Which member of DDCOLORCONTROL the step moves.
    LONG DDCOLORCONTROL::*pValue;
    // Change per step, or for sharpness the number of steps per unit.
    double dStep;
    LONG lMaximum;
    // Set for sharpness: the step count is divided by dStep instead of multiplied.
    bool bDivide;
};

// Hue has no maximum and is never clamped: 0 moved by -200 steps of 1.8 gives -360.
constexpr ColorControlStep kColorControlSteps[] = {
    {DDCOLOR_BRIGHTNESS, &DDCOLORCONTROL::lBrightness, 100.0, 10000, false},
    {DDCOLOR_CONTRAST, &DDCOLORCONTROL::lContrast, 200.0, 20000, false},
    {DDCOLOR_HUE, &DDCOLORCONTROL::lHue, 1.8, 0, false},
    {DDCOLOR_SATURATION, &DDCOLORCONTROL::lSaturation, 200.0, 20000, false},
    {DDCOLOR_SHARPNESS, &DDCOLORCONTROL::lSharpness, 10.0, 10, true},
    {DDCOLOR_GAMMA, &DDCOLORCONTROL::lGamma, 5.0, 500, false},
};

const ColorControlStep* FindColorControlStep(DWORD type)
{
    for (const ColorControlStep& step : kColorControlSteps)
        if (step.dwType == type)
            return &step;
    return nullptr;
}

// Sharpness moves one unit every ten steps (toward zero); the others by their step, the sum
// truncated (hue moves in fractions of a degree).
void MoveColorControl(const ColorControlStep& control, int step, LONG& value)
{
    // Integer division truncates toward zero, so sharpness 5 moved by 25 steps becomes 7 and by -9
    // stays 5. Brightness 5000 moved by 3 steps of 100 gives 5300. Hue 10 moved by -1 gives 8.2,
    // which is stored as 8.
    if (control.bDivide)
        value += step / static_cast<int>(control.dStep);
    else
        value = static_cast<LONG>(value + step * control.dStep);
    // Clamps to the range 0 to lMaximum: brightness 5000 moved by -200 steps gives -15000 and ends
    // at 0, and gamma 499 plus 5 ends at 500.
    if (control.lMaximum != 0)
        ClampToRange(&value, control.lMaximum);
}
}  // namespace

DWORD OverlayFourCC(int format)
{
    // format must index kOverlayFourCCs. MAKEFOURCC packs the first character into the lowest
    // byte.
    const char* code = kOverlayFourCCs[format];
    return MAKEFOURCC(code[0], code[1], code[2], code[3]);
}

DDSURFACEDESC2 DescribeOverlaySurface(uint32_t width, uint32_t height, int format)
{
    DDSURFACEDESC2 desc = {};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_BACKBUFFERCOUNT | DDSD_PIXELFORMAT;
    desc.dwWidth = width;
    desc.dwHeight = height;
    // One back buffer, so the overlay is a flip chain of two surfaces.
    desc.dwBackBufferCount = 1;
    desc.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
    desc.ddpfPixelFormat.dwFlags = DDPF_FOURCC;
    desc.ddpfPixelFormat.dwFourCC = OverlayFourCC(format);
    desc.ddsCaps.dwCaps = kOverlayChainCaps;
    return desc;
}

bool HasAllBits(uint32_t value, uint32_t mask)
{
    // A zero mask is satisfied by every value.
    return (value & mask) == mask;
}

uint32_t LowestSetBit(uint32_t value)
{
    // Zero is handled apart because the count-trailing-zeros builtin is undefined for it; 0 and 1
    // both give 0.
    return value == 0 ? 0 : static_cast<uint32_t>(__builtin_ctz(value));
}

uint32_t CountSetBits(uint32_t value)
{
    return static_cast<uint32_t>(__builtin_popcount(value));
}

void ClampToRange(LONG* value, LONG maximum)
{
    // The lower bound is fixed at 0, and both bounds are inclusive.
    if (*value < 0)
        *value = 0;
    else if (*value > maximum)
        *value = maximum;
}

HRESULT GetDriverCaps(IDirectDraw7* directDraw, DDCAPS_DX7* caps)
{
    *caps = {};
    // The structure is zeroed and its dwSize set so the driver fills the DX7 layout. The null
    // second argument asks for no emulation caps.
    caps->dwSize = sizeof(DDCAPS_DX7);
    return directDraw->GetCaps(reinterpret_cast<DDCAPS*>(caps), nullptr);
}

HRESULT GetOverlayCaps(IDirectDraw7* directDraw, OverlayCaps* caps)
{
    DDCAPS_DX7 driver;
    const HRESULT result = GetDriverCaps(directDraw, &driver);
    if (FAILED(result))
        return result;
    // Reached only after a successful query; on failure *caps is left untouched.
    caps->bOverlay = HasAllBits(driver.dwCaps, DDCAPS_OVERLAY);
    caps->bStretch = HasAllBits(driver.dwCaps, DDCAPS_OVERLAYSTRETCH);
    caps->bSourceColorKey = HasAllBits(driver.dwCKeyCaps, DDCKEYCAPS_SRCOVERLAY);
    caps->bDestColorKey = HasAllBits(driver.dwCKeyCaps, DDCKEYCAPS_DESTOVERLAY);
    caps->bColorControl = HasAllBits(driver.dwCaps2, DDCAPS2_COLORCONTROLOVERLAY);
    caps->bFourCCCopy = HasAllBits(driver.dwCaps2, DDCAPS2_COPYFOURCC);
    // Stretch factors arrive in thousandths: 500 becomes 0.5 and 20000 becomes 20.
    caps->fMinStretch = driver.dwMinOverlayStretch * kStretchUnit;
    caps->fMaxStretch = driver.dwMaxOverlayStretch * kStretchUnit;
    caps->bAlignBoundarySource = HasAllBits(driver.dwCaps, DDCAPS_ALIGNBOUNDARYSRC);
    caps->bAlignSizeSource = HasAllBits(driver.dwCaps, DDCAPS_ALIGNSIZESRC);
    caps->bAlignBoundaryDest = HasAllBits(driver.dwCaps, DDCAPS_ALIGNBOUNDARYDEST);
    caps->bAlignSizeDest = HasAllBits(driver.dwCaps, DDCAPS_ALIGNSIZEDEST);
    caps->uAlignSizeDest = driver.dwAlignSizeDest;
    return result;
}

HRESULT GetSurfacePixelFormat(IDirectDrawSurface7* surface, SurfaceFormat* format)
{
    *format = {};
    format->PixelFormat.dwSize = sizeof(DDPIXELFORMAT);
    const HRESULT result = surface->GetPixelFormat(&format->PixelFormat);
    if (FAILED(result))
        return result;
    const DDPIXELFORMAT& pixel = format->PixelFormat;
    const uint32_t masks[4] = {pixel.dwRBitMask, pixel.dwGBitMask, pixel.dwBBitMask, pixel.dwRGBAlphaBitMask};
    // Channels go red, green, blue, alpha. A 16-bit red mask 0xF800 gives shift 11, 5 bits, value
    // mask 31 and loss 3. An absent alpha mask gives shift 0, mask 0 and loss 8.
    for (int channel = 0; channel < 4; ++channel)
    {
        const uint32_t bits = CountSetBits(masks[channel]);
        format->Shift[channel] = static_cast<uint8_t>(LowestSetBit(masks[channel]));
        format->ValueMask[channel] = static_cast<uint8_t>((1u << bits) - 1);
        format->Loss[channel] = static_cast<uint8_t>(8 - bits);
    }
    // 32 bits per pixel gives 4 bytes, and 24 gives 3.
    format->uBytesPerPixel = pixel.dwRGBBitCount / 8;
    return result;
}

HRESULT ClearSurface(IDirectDrawSurface7* surface)
{
    DDBLTFX fill = {};
    fill.dwSize = sizeof(fill);
    fill.dwFillColor = 0;
    // Null rectangles fill the whole surface with colour 0.
    return surface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fill);
}

HRESULT CreateDirectDrawSurface(IDirectDraw7* directDraw, uint32_t width, uint32_t height, uint32_t options,
                                uint8_t backBufferCount, const DDPIXELFORMAT* pixelFormat,
                                IDirectDrawSurface7** surface)
{
    DDSURFACEDESC2 desc = {};
    desc.dwSize = sizeof(desc);
    // The three passes keep this order because the first assigns flags and caps and the others
    // only add bits.
    DescribeSurfaceCaps(width, height, options, backBufferCount, desc);
    DescribeSurfaceFormat(options, pixelFormat, desc);
    DescribeSurfaceUse(width, height, options, desc);
    const HRESULT result = directDraw->CreateSurface(&desc, surface, nullptr);
    // The surface is cleared only when creation succeeded and kSurfaceClear is set. The clear's
    // own result is not returned.
    if (result == DD_OK && (options & kSurfaceClear))
        ClearSurface(*surface);
    return result;
}

int CreateOverlaySurface(IDirectDraw7* directDraw, uint32_t width, uint32_t height, IDirectDrawSurface7** surface,
                         DDPIXELFORMAT* pixelFormat)
{
    // Formats are tried in table order. The first surface the driver creates is cleared and its
    // index returned, and the accepted pixel format is copied out when asked for. If none is
    // accepted, the function logs and returns -1.
    for (int format = 0; format < kOverlayFormatCount; ++format)
    {
        DDSURFACEDESC2 desc = DescribeOverlaySurface(width, height, format);
        if (directDraw->CreateSurface(&desc, surface, nullptr) != DD_OK)
            continue;
        ClearSurface(*surface);
        if (pixelFormat)
            *pixelFormat = desc.ddpfPixelFormat;
        return format;
    }
    LogPrint(GlobalLog, "Error while creating overlay no overlay formats support.\n");
    return -1;
}

DWORD AdjustColorControl(IDirectDrawColorControl* control, DWORD type, int step)
{
    DDCOLORCONTROL values = {};
    values.dwSize = sizeof(values);
    // The flags read back say which controls the driver supports, and they are returned whatever
    // the type or step. The read's own result is not checked.
    control->GetColorControls(&values);
    const DWORD reported = values.dwFlags;
    // A zero type or step only queries; SetColorControls is not called.
    if (type == 0 || step == 0)
        return reported;
    // An unknown type moves no value, but the values are still written back with that type as the
    // only flag.
    if (const ColorControlStep* change = FindColorControlStep(type))
        MoveColorControl(*change, step, values.*(change->pValue));
    // dwFlags is narrowed to the one requested control before writing back.
    values.dwFlags = type;
    control->SetColorControls(&values);
    return reported;
}

void* LockSurface(IDirectDrawSurface7* surface, LONG* pitch)
{
    DDSURFACEDESC2 desc = {};
    desc.dwSize = sizeof(desc);
    // Locks the whole surface write-only. On failure it returns null and leaves *pitch untouched.
    // The pitch may exceed width times bytes per pixel.
    if (FAILED(surface->Lock(nullptr, &desc, DDLOCK_WRITEONLY, nullptr)))
        return nullptr;
    *pitch = desc.lPitch;
    return desc.lpSurface;
}

uint32_t BitmapRowLength(uint32_t width)
{
    // Three bytes per pixel, rounded up to a multiple of four. Width 5 gives 15, rounded to 16;
    // width 1 gives 4; width 640 gives 1920.
    return (width * 3 + 3) & ~3u;
}

BITMAPINFOHEADER Describe24BitBitmap(uint32_t width, uint32_t height, uint32_t imageSize)
{
    BITMAPINFOHEADER info = {};
    info.biSize = sizeof(info);
    info.biWidth = static_cast<LONG>(width);
    // A positive height marks the rows as stored bottom-up.
    info.biHeight = static_cast<LONG>(height);
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    info.biSizeImage = imageSize;
    return info;
}

void SaveBitmapToFile(const char* fileName, HDC deviceContext, HBITMAP bitmap, uint32_t width, uint32_t height)
{
    // A 5 x 3 bitmap has 16-byte rows and 48 bytes of image data, so the file is 54 + 48 = 102
    // bytes.
    const uint32_t imageSize = BitmapRowLength(width) * height;
    std::vector<uint8_t> pixels(imageSize);

    BITMAPFILEHEADER fileHeader = {};
    fileHeader.bfType = 0x4D42;
    fileHeader.bfSize = kBitmapHeadersSize + imageSize;
    fileHeader.bfOffBits = kBitmapHeadersSize;
    BITMAPINFOHEADER info = Describe24BitBitmap(width, height, imageSize);

    // The info header serves as the BITMAPINFO because 24-bit BI_RGB needs no colour table. A
    // failed read returns before fopen, so no file is made.
    if (GetDIBits(deviceContext, bitmap, 0, height, pixels.data(), reinterpret_cast<BITMAPINFO*>(&info),
                  DIB_RGB_COLORS) == 0)
        return;
    FILE* file = fopen(fileName, "wb");
    if (!file)
        return;
    // The write results are not checked.
    fwrite(&fileHeader, sizeof(fileHeader), 1, file);
    fwrite(&info, sizeof(info), 1, file);
    fwrite(pixels.data(), 1, pixels.size(), file);
    fclose(file);
}
