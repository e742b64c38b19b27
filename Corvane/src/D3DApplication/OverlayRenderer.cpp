/*
 * Shows frames through a DirectDraw overlay in YCbCr. Init must succeed first. InitDirectDraw
 * creates DirectDraw, sets normal cooperation on the desktop window and opens the primary surface;
 * CreateOverlay then checks the overlay caps and creates the overlay with its back buffer.
 * SetColorKey shows the overlay wherever the primary has the key colour, and remembers that key.
 * Render restores lost surfaces, converts a 32-bit frame two pixels at a time into the back buffer
 * and flips; RenderFlipped writes straight into the overlay upside down. The four COM pointers are
 * the shared state, and ReleaseDirectDraw drops them.
 */
#include "Engine/D3DApplication/OverlayRenderer.h"

#include "Engine/D3DApplication/DirectDrawUtils.h"
#include "Engine/Utils/Log.h"

namespace
{
// Lock without DDLOCK_WAIT: a busy overlay drops the frame instead of stalling the loop.
constexpr DWORD kFrameLockFlags = DDLOCK_WRITEONLY;
constexpr uint32_t kFrameBytesPerPixel = 4;

// Byte positions in a frame pixel (X8R8G8B8 in memory); a preconverted pixel holds Cb, Cr, Y there.
constexpr int kBlue = 0;
constexpr int kGreen = 1;
constexpr int kRed = 2;
constexpr int kCb = 0;
constexpr int kCr = 1;
constexpr int kY = 2;

struct YCbCrPair
{
    int y0;
    int y1;
    int u;
    int v;
};

// Studio-range BT.601 in integers: each product is shifted down on its own.
int LumaOf(const uint8_t* p)
{
    // Black gives 16. White gives 63+129+25+16 = 233, because each term is truncated before the
    // sum.
    return (32 * p[kRed] >> 7) + (65 * p[kGreen] >> 7) + (13 * p[kBlue] >> 7) + 16;
}

int BlueDifferenceOf(const uint8_t* p)
{
    // Any 8-bit input gives a value from 18 to 239, so the byte casts in WritePair do not wrap.
    // For example, white gives 111-37-73+128 = 129.
    return (56 * p[kBlue] >> 7) - (19 * p[kRed] >> 7) - (37 * p[kGreen] >> 7) + 128;
}

int RedDifferenceOf(const uint8_t* p)
{
    // Like the blue difference, this stays within 18 to 239. Pure red gives 111+128 = 239.
    return (56 * p[kRed] >> 7) - (47 * p[kGreen] >> 7) - (9 * p[kBlue] >> 7) + 128;
}

YCbCrPair ConvertRgbPair(const uint8_t* p0, const uint8_t* p1)
{
    // The pair shares one chroma value, the truncated mean of the two pixels' values. For example,
    // 129 and 130 give 129.
    return {LumaOf(p0), LumaOf(p1), (BlueDifferenceOf(p0) + BlueDifferenceOf(p1)) >> 1,
            (RedDifferenceOf(p0) + RedDifferenceOf(p1)) >> 1};
}

YCbCrPair TakePreconvertedPair(const uint8_t* p0, const uint8_t* p1)
{
    // The bytes are already Y, Cb and Cr; only the chroma is averaged across the pair.
    return {p0[kY], p1[kY], (p0[kCb] + p1[kCb]) >> 1, (p0[kCr] + p1[kCr]) >> 1};
}

YCbCrPair ConvertRgbPairFloat(const uint8_t* p0, const uint8_t* p1)
{
    // r, g and b are sums of both pixels, so the halved chroma weights act on the pair's average.
    // For example, 0.2195 times a sum equals 0.439 times the mean.
    const float r = float(p0[kRed]) + p1[kRed];
    const float g = float(p0[kGreen]) + p1[kGreen];
    const float b = float(p0[kBlue]) + p1[kBlue];
    const auto luma = [](const uint8_t* p) {
        // White gives 0.859*255+16, about 235.0, which the cast truncates to 235.
        return static_cast<int>(static_cast<uint8_t>(0.257f * p[kRed] + 0.504f * p[kGreen] + 0.098f * p[kBlue] + 16));
    };
    return {luma(p0), luma(p1), static_cast<uint8_t>(0.2195f * b - 0.074f * r - 0.1455f * g + 128),
            static_cast<uint8_t>(0.2195f * r - 0.184f * g - 0.0355f * b + 128)};
}

// One four-byte group in the overlay's byte order.
void WritePair(const YCbCrPair& pair, bool yuy2, uint8_t* out)
{
    const uint8_t y0 = static_cast<uint8_t>(pair.y0);
    const uint8_t y1 = static_cast<uint8_t>(pair.y1);
    const uint8_t u = static_cast<uint8_t>(pair.u);
    const uint8_t v = static_cast<uint8_t>(pair.v);
    // YUY2 puts luma first: Y0, U, Y1, V.
    if (yuy2)
    {
        out[0] = y0, out[1] = u, out[2] = y1, out[3] = v;
        return;
    }
    // Any other overlay format gets chroma first: U, Y0, V, Y1.
    out[0] = u, out[1] = y0, out[2] = v, out[3] = y1;
}

// Converts the frame two pixels at a time; with an odd width the last pixel of a row is left out,
// and each row is still read from its own start.
template <typename Convert>
void WriteRows(const void* pixels, uint32_t width, uint32_t height, const DDSURFACEDESC2& locked, bool bottomUp,
               bool yuy2, Convert convert)
{
    const auto* source = static_cast<const uint8_t*>(pixels);
    auto* target = static_cast<uint8_t*>(locked.lpSurface);
    // Source rows are packed at width*4 bytes, while target rows step by the locked pitch, which
    // may be wider.
    const size_t sourcePitch = size_t(width) * kFrameBytesPerPixel;
    for (uint32_t y = 0; y < height; ++y)
    {
        const uint8_t* in = source + y * sourcePitch;
        // bottomUp reverses the rows. For example, with a height of 480, source row 0 goes to
        // target row 479.
        uint8_t* out = target + ptrdiff_t(bottomUp ? height - 1 - y : y) * locked.lPitch;
        // Each pair of source pixels, 8 bytes, becomes 4 bytes of output.
        for (uint32_t pair = 0; pair < width / 2; ++pair, in += 2 * kFrameBytesPerPixel, out += 4)
            WritePair(convert(in, in + kFrameBytesPerPixel), yuy2, out);
    }
}

bool IsLost(IDirectDrawSurface7* surface)
{
    // Only DDERR_SURFACELOST counts as lost; any other result leaves the surface untouched.
    return surface->IsLost() == DDERR_SURFACELOST;
}

const char* TrueOrFalse(bool value)
{
    return value ? "true" : "false";
}
}  // namespace

// m_System is a reference, so the system must outlive the renderer.
OverlayRenderer::OverlayRenderer(IDesktopSystem& system) : m_System(system) {}

HRESULT OverlayRenderer::Init(uint32_t width, uint32_t height)
{
    LogPrint(GlobalLog, "Initializing overlay desktop renderer.\n");
    m_nWidth = width;
    m_nHeight = height;
    // Stays false unless both steps succeed. After a failure, whatever was created stays held
    // until ReleaseDirectDraw.
    m_bInitialized = false;
    const HRESULT directDraw = InitDirectDraw();
    if (FAILED(directDraw))
        return directDraw;
    LogPrint(GlobalLog, "Direct draw initialized correctly.\n");
    const HRESULT overlay = CreateOverlay();
    if (FAILED(overlay))
        return overlay;
    LogPrint(GlobalLog, "Overlay initialized correctly.\n");
    m_bInitialized = true;
    return overlay;
}

HRESULT OverlayRenderer::InitDirectDraw()
{
    const HRESULT created = m_System.CreateDirectDraw(&m_pDirectDraw);
    if (FAILED(created))
        return created;
    // Normal cooperation on the desktop window, with no exclusive mode, as an overlay needs only
    // the primary surface.
    const HRESULT level = m_pDirectDraw->SetCooperativeLevel(GetDesktopWindow(), DDSCL_NORMAL);
    if (FAILED(level))
    {
        LogPrint(GlobalLog, "Error failed to set cooperative level to DDSCL_NORMAL.\n");
        return level;
    }
    DDSURFACEDESC2 primary = {};
    primary.dwSize = sizeof(primary);
    primary.dwFlags = DDSD_CAPS;
    primary.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    const HRESULT surface = m_pDirectDraw->CreateSurface(&primary, &m_pPrimarySurface, nullptr);
    if (FAILED(surface))
    {
        LogPrint(GlobalLog, "Failed to creat surface.\n");
        return surface;
    }
    SurfaceFormat format;
    const HRESULT pixelFormat = GetSurfacePixelFormat(m_pPrimarySurface.Get(), &format);
    if (FAILED(pixelFormat))
    {
        LogPrint(GlobalLog, "Failed to get pixel format from surface.\n");
        return pixelFormat;
    }
    // The primary's format is stored first and CreateOverlay replaces it with the overlay's, so it
    // remains only if overlay creation fails.
    m_OverlayFormat = format.PixelFormat;
    return pixelFormat;
}

HRESULT OverlayRenderer::CreateOverlay()
{
    OverlayCaps caps;
    const HRESULT result = GetOverlayCaps(m_pDirectDraw.Get(), &caps);
    if (FAILED(result))
    {
        LogPrint(GlobalLog, "Failed to get overlay caps.\n");
        return result;
    }
    // All three caps are required, and each one's state is logged when any is missing.
    if (!caps.bOverlay || !caps.bStretch || !caps.bDestColorKey)
    {
        LogPrint(GlobalLog, "Bad overlay caps.\n");
        LogPrint(GlobalLog, "Overlay.Enabled (%s).\n", TrueOrFalse(caps.bOverlay));
        LogPrint(GlobalLog, "Overlay.Stretch(%s).\n", TrueOrFalse(caps.bStretch));
        LogPrint(GlobalLog, "Overlay.DestCKey(%s).\n", TrueOrFalse(caps.bDestColorKey));
        return E_FAIL;
    }
    DDPIXELFORMAT format = {};
    // A negative result means failure; its exact code is replaced by E_FAIL.
    if (CreateOverlaySurface(m_pDirectDraw.Get(), m_nWidth, m_nHeight, &m_pOverlaySurface, &format) < 0)
    {
        LogPrint(GlobalLog, "Failed to create overaly.\n");
        return E_FAIL;
    }
    m_OverlayFormat = format;
    DDSCAPS2 backBuffer = {};
    backBuffer.dwCaps = DDSCAPS_BACKBUFFER;
    // Render writes into this back buffer. The lookup's result becomes Init's result.
    return m_pOverlaySurface->GetAttachedSurface(&backBuffer, &m_pOverlayBackBuffer);
}

HRESULT OverlayRenderer::SetColorKey(COLORREF key)
{
    // With equal low and high values, the key is one exact colour. The source is the whole frame,
    // and the null destination rectangle means the whole primary surface.
    RECT source = {0, 0, static_cast<LONG>(m_nWidth), static_cast<LONG>(m_nHeight)};
    DDOVERLAYFX effects = {};
    effects.dwSize = sizeof(effects);
    effects.dckDestColorkey.dwColorSpaceLowValue = key;
    effects.dckDestColorkey.dwColorSpaceHighValue = key;
    const HRESULT result =
        m_pOverlaySurface ? m_pOverlaySurface->UpdateOverlay(&source, m_pPrimarySurface.Get(), nullptr,
                                                             DDOVER_SHOW | DDOVER_KEYDESTOVERRIDE, &effects)
                          : E_FAIL;
    // The key is kept even when there is no overlay or the update fails, so RestoreLostSurfaces
    // applies it again.
    m_OverlayColorKey = key;
    return result;
}

HRESULT OverlayRenderer::Render(const void* pixels)
{
    // m_bPreconverted decides whether frame bytes are RGB or already YCbCr.
    return m_bPreconverted ? RenderPreconverted(pixels) : RenderRgb(pixels);
}

HRESULT OverlayRenderer::RenderRgb(const void* pixels)
{
    return RenderPairs(pixels, false);
}

HRESULT OverlayRenderer::RenderPreconverted(const void* pixels)
{
    return RenderPairs(pixels, true);
}

// After a display mode change every surface reports lost; once restored, the overlay has to be
// shown again.
HRESULT OverlayRenderer::RestoreLostSurfaces()
{
    bool restored = false;
    // Restores in order and stops at the first failed Restore, leaving later surfaces lost.
    for (IDirectDrawSurface7* surface : {m_pPrimarySurface.Get(), m_pOverlaySurface.Get(), m_pOverlayBackBuffer.Get()})
    {
        if (!IsLost(surface))
            continue;
        if (surface->Restore() != DD_OK)
            return E_FAIL;
        restored = true;
    }
    // Shows the overlay again with the stored key.
    if (restored)
        SetColorKey(m_OverlayColorKey);
    return S_OK;
}

bool OverlayRenderer::IsYuy2() const
{
    // Any FourCC other than YUY2 is written in the chroma-first order.
    return m_OverlayFormat.dwFourCC == OverlayFourCC(kOverlayYuy2);
}

HRESULT OverlayRenderer::RenderPairs(const void* pixels, bool preconverted)
{
    if (!m_pOverlayBackBuffer || !pixels)
        return E_FAIL;
    if (FAILED(RestoreLostSurfaces()))
        return E_FAIL;
    DDSURFACEDESC2 desc = {};
    desc.dwSize = sizeof(desc);
    // A failed lock or a null surface pointer drops this frame with E_FAIL, and nothing is
    // flipped.
    if (m_pOverlayBackBuffer->Lock(nullptr, &desc, kFrameLockFlags, nullptr) != DD_OK || !desc.lpSurface)
        return E_FAIL;

    // Rows are written top-down, using integer conversion or the preconverted bytes.
    WriteRows(pixels, m_nWidth, m_nHeight, desc, false, IsYuy2(), preconverted ? TakePreconvertedPair : ConvertRgbPair);
    m_pOverlayBackBuffer->Unlock(nullptr);
    // The flip waits until it can happen; its result is not checked.
    m_pOverlaySurface->Flip(nullptr, DDFLIP_WAIT);
    return S_OK;
}

// Writes into the overlay surface itself, bottom row first, using the float conversion. There is
// no lost-surface check and no flip.
HRESULT OverlayRenderer::RenderFlipped(const void* pixels)
{
    if (!m_pOverlaySurface || !pixels)
        return E_FAIL;
    DDSURFACEDESC2 desc = {};
    desc.dwSize = sizeof(desc);
    if (m_pOverlaySurface->Lock(nullptr, &desc, kFrameLockFlags, nullptr) != DD_OK || !desc.lpSurface)
        return E_FAIL;
    WriteRows(pixels, m_nWidth, m_nHeight, desc, true, IsYuy2(), ConvertRgbPairFloat);
    m_pOverlaySurface->Unlock(nullptr);
    return S_OK;
}

HRESULT OverlayRenderer::ReleaseDirectDraw()
{
    // Every pointer ends null, so both render paths return E_FAIL until Init runs again.
    m_pDirectDraw.Reset();
    m_pPrimarySurface.Reset();
    m_pOverlaySurface.Reset();
    m_pOverlayBackBuffer.Reset();
    return S_OK;
}
