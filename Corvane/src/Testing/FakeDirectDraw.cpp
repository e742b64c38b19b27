/*
 * Backs DirectDraw surfaces with padded in-memory buffers and routes CreateSurface to a fixed
 * primary, a freshly built overlay pair or a kept list of other surfaces. Surface methods either
 * expose or fill that buffer, or count calls and store their last arguments for the test; scripted
 * lost, Lock and Restore states are checked before the real work.
 */
#include "FakeDirectDraw.h"

#include <cstring>

namespace
{
// With 4 bytes a pixel and the padding, the primary's pitch is 64 × 4 + 12 = 268 bytes.
constexpr uint32_t kPrimaryWidth = 64;
constexpr uint32_t kPrimaryHeight = 32;
// Rows of a fake surface are longer than the pixels need, as a driver's often are.
constexpr LONG kPitchPadding = 12;

DDPIXELFORMAT DesktopFormat()
{
    DDPIXELFORMAT format = {};
    format.dwSize = sizeof(format);
    format.dwFlags = DDPF_RGB;
    format.dwRGBBitCount = 32;
    format.dwRBitMask = 0x00FF0000;
    format.dwGBitMask = 0x0000FF00;
    format.dwBBitMask = 0x000000FF;
    return format;
}
}  // namespace

// Pitch is width × bytes per pixel + 12, and the buffer is pitch × height bytes: a 4 x 2 overlay
// at 2 bytes gets pitch 20 and 40 bytes. m_lPitch is declared before m_Pixels, so it is set when
// the buffer size reads it.
CFakeDirectDrawSurface::CFakeDirectDrawSurface(uint32_t width, uint32_t height, uint32_t bytesPerPixel,
                                               const DDPIXELFORMAT& format)
    : m_nWidth(width),
      m_nHeight(height),
      m_lPitch(static_cast<LONG>(width * bytesPerPixel) + kPitchPadding),
      m_Format(format),
      m_Pixels(size_t(m_lPitch) * height, 0xCD)
{
}

HRESULT CFakeDirectDrawSurface::Blt(LPRECT destRect, LPDIRECTDRAWSURFACE7 source, LPRECT sourceRect, DWORD flags,
                                    LPDDBLTFX effects)
{
    // Only colour fills with a correctly sized DDBLTFX are accepted; rectangles and source are
    // ignored, and a refused call is not counted.
    if (!(flags & DDBLT_COLORFILL) || !effects || effects->dwSize != sizeof(DDBLTFX))
        return DDERR_INVALIDPARAMS;
    ++nFillCalls;
    // The whole buffer, padding included, gets the colour's low byte in every byte: 0x00102030
    // writes 0x30 everywhere.
    std::memset(m_Pixels.data(), static_cast<int>(effects->dwFillColor & 0xFF), m_Pixels.size());
    return DD_OK;
}

HRESULT CFakeDirectDrawSurface::Flip(LPDIRECTDRAWSURFACE7, DWORD)
{
    ++nFlipCalls;
    return DD_OK;
}

HRESULT CFakeDirectDrawSurface::GetAttachedSurface(LPDDSCAPS2 caps, LPDIRECTDRAWSURFACE7* surface)
{
    // Found only when a back buffer is linked and the caps are exactly DDSCAPS_BACKBUFFER; each
    // success adds a count to it.
    if (!m_pBackBuffer || caps->dwCaps != DDSCAPS_BACKBUFFER)
        return DDERR_NOTFOUND;
    m_pBackBuffer->AddRef();
    *surface = m_pBackBuffer;
    return DD_OK;
}

HRESULT CFakeDirectDrawSurface::GetPixelFormat(LPDDPIXELFORMAT format)
{
    if (format->dwSize != sizeof(DDPIXELFORMAT))
        return DDERR_INVALIDPARAMS;
    *format = m_Format;
    return DD_OK;
}

HRESULT CFakeDirectDrawSurface::Lock(LPRECT rect, LPDDSURFACEDESC2 desc, DWORD flags, HANDLE event)
{
    // Flags are stored before any check; a scripted Lock result wins over the lost state.
    dwLastLockFlags = flags;
    if (m_hrLock != DD_OK)
        return m_hrLock;
    if (m_bLost)
        return DDERR_SURFACELOST;
    if (desc->dwSize != sizeof(DDSURFACEDESC2))
        return DDERR_INVALIDPARAMS;
    // The rectangle is ignored: lpSurface is always the buffer's start, and rows are lPitch bytes
    // apart, not width × bytes.
    desc->dwWidth = m_nWidth;
    desc->dwHeight = m_nHeight;
    desc->lPitch = m_lPitch;
    desc->lpSurface = m_Pixels.data();
    desc->ddpfPixelFormat = m_Format;
    return DD_OK;
}

HRESULT CFakeDirectDrawSurface::Restore()
{
    ++nRestoreCalls;
    // With a failing scripted result the surface stays lost and Lock keeps answering SURFACELOST.
    if (m_hrRestore == DD_OK)
        m_bLost = false;
    return m_hrRestore;
}

HRESULT CFakeDirectDrawSurface::UpdateOverlay(LPRECT sourceRect, LPDIRECTDRAWSURFACE7 target, LPRECT targetRect,
                                              DWORD flags, LPDDOVERLAYFX effects)
{
    if (effects && effects->dwSize != sizeof(DDOVERLAYFX))
        return DDERR_INVALIDPARAMS;
    ++nUpdateOverlayCalls;
    dwLastOverlayFlags = flags;
    pLastOverlayTarget = target;
    // A call without effects keeps the previous key.
    if (effects)
        dwLastOverlayKey = effects->dckDestColorkey.dwColorSpaceLowValue;
    return DD_OK;
}

CFakeDirectDraw::CFakeDirectDraw()
{
    m_Caps.dwSize = sizeof(m_Caps);
    m_Caps.dwCaps = DDCAPS_OVERLAY | DDCAPS_OVERLAYSTRETCH;
    m_Caps.dwCKeyCaps = DDCKEYCAPS_DESTOVERLAY;
    m_pPrimary = std::make_unique<CFakeDirectDrawSurface>(kPrimaryWidth, kPrimaryHeight, 4, DesktopFormat());
}

void CFakeDirectDraw::AcceptOverlayFormat(const char* fourCC)
{
    // Reads exactly four characters and packs them the way CreateSurface compares dwFourCC.
    m_AcceptedFormats.insert(MAKEFOURCC(fourCC[0], fourCC[1], fourCC[2], fourCC[3]));
}

HRESULT CFakeDirectDraw::CreateSurface(LPDDSURFACEDESC2 desc, LPDIRECTDRAWSURFACE7* surface, IUnknown* outer)
{
    if (desc->dwSize != sizeof(DDSURFACEDESC2))
        return DDERR_INVALIDPARAMS;
    m_CreateCalls.push_back(*desc);
    if (desc->ddsCaps.dwCaps & DDSCAPS_PRIMARYSURFACE)
    {
        m_pPrimary->AddRef();
        *surface = m_pPrimary.get();
        return DD_OK;
    }
    if (desc->ddsCaps.dwCaps & DDSCAPS_OVERLAY)
    {
        // The format is checked only when DDSD_PIXELFORMAT is set.
        if ((desc->dwFlags & DDSD_PIXELFORMAT) && !m_AcceptedFormats.count(desc->ddpfPixelFormat.dwFourCC))
            return DDERR_INVALIDPIXELFORMAT;
        // Two bytes a pixel: the packed YCbCr formats.
        m_pOverlay = std::make_unique<CFakeDirectDrawSurface>(desc->dwWidth, desc->dwHeight, 2, desc->ddpfPixelFormat);
        // Each overlay request replaces the previous pair, so surfaces from an earlier request are
        // destroyed; no AddRef is made, unlike for the primary.
        m_pBackBuffer = std::make_unique<CFakeDirectDrawSurface>(desc->dwWidth, desc->dwHeight, 2, desc->ddpfPixelFormat);
        m_pOverlay->SetBackBuffer(m_pBackBuffer.get());
        *surface = m_pOverlay.get();
        return DD_OK;
    }
    // Bytes per pixel come from dwRGBBitCount, else 4; a count under 8, such as 0 for a FourCC
    // format, becomes 1.
    const uint32_t bytes = (desc->dwFlags & DDSD_PIXELFORMAT) ? desc->ddpfPixelFormat.dwRGBBitCount / 8 : 4;
    m_OtherSurfaces.push_back(std::make_unique<CFakeDirectDrawSurface>(desc->dwWidth, desc->dwHeight,
                                                                       bytes ? bytes : 1, desc->ddpfPixelFormat));
    *surface = m_OtherSurfaces.back().get();
    return DD_OK;
}

HRESULT CFakeDirectDraw::GetCaps(LPDDCAPS driverCaps, LPDDCAPS emulationCaps)
{
    // Only a DDCAPS_DX7-sized structure is filled; emulationCaps is never written.
    if (!driverCaps || driverCaps->dwSize != sizeof(DDCAPS_DX7))
        return DDERR_INVALIDPARAMS;
    std::memcpy(driverCaps, &m_Caps, sizeof(m_Caps));
    return DD_OK;
}

HRESULT CFakeDirectDraw::SetCooperativeLevel(HWND window, DWORD flags)
{
    dwCooperativeFlags = flags;
    return DD_OK;
}
