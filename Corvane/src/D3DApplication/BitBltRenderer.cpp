/*
 * Draws packed 24-bit frames onto the desktop icon view with GDI. Init stores the frame size,
 * finds the list view under ProgMan's SHELLDLL_DefView and makes two memory bitmaps of its client
 * size, one for the capture and one for the compose. It then makes a DIB section of the frame
 * size, and if that fails it releases the two bitmaps again. Render uploads the pixels into the
 * frame, prints the icons into the capture and builds the result in the compose bitmap before
 * copying it to the window. Release resets all three bitmaps and clears the initialized flag.
 */
#include "Engine/D3DApplication/BitBltRenderer.h"

#include "Engine/D3DApplication/DirectDrawUtils.h"

namespace
{
// The desktop's key colour: the icon view shows it wherever no icon is drawn.
constexpr COLORREF kTransparentColor = 0x00100010;

// A memory bitmap of the window's client size.
bool CreateWindowSized(HWND window, HDC windowDC, const RECT& client, CMemoryBitmap& target)
{
    // The bitmap is made compatible with a client-area context that is released at once;
    // target.Create is then given the window context that was passed in.
    HDC windowClientDC = GetDC(window);
    const HBITMAP bitmap =
        CreateCompatibleBitmap(windowClientDC, client.right - client.left, client.bottom - client.top);
    ReleaseDC(window, windowClientDC);
    return target.Create(windowDC, bitmap);
}
}  // namespace

HRESULT BitBltRenderer::Init(uint32_t width, uint32_t height)
{
    m_nWidth = width;
    m_nHeight = height;
    // The capture must come first because it finds m_hListView, and the frame bitmap is checked
    // against that window's client size.
    const HRESULT capture = CreateDesktopCapture();
    if (FAILED(capture))
        return capture;
    // A frame larger than the view fails here, for example 640x480 on a 320x240 view. The capture
    // bitmaps made just before are released and m_bInitialized stays false.
    if (FAILED(CreateFrameBitmap()))
    {
        ReleaseDesktopCapture();
        return E_FAIL;
    }
    m_bInitialized = true;
    return S_OK;
}

HRESULT BitBltRenderer::CreateDesktopCapture()
{
    const HWND view = FindWindowExA(FindWindowA("ProgMan", nullptr), nullptr, "SHELLDLL_DefView", nullptr);
    // The list view is kept in m_hListView, and later sizing and drawing all use its client
    // rectangle.
    m_hListView = FindWindowExA(view, nullptr, "SysListView32", nullptr);
    HDC windowDC = GetWindowDC(m_hListView);
    if (!windowDC)
        return E_FAIL;
    RECT client = {};
    GetClientRect(m_hListView, &client);
    // The && stops at the first failure, so the compose bitmap is attempted only after the capture
    // was made. Either failure releases both.
    const bool made = CreateWindowSized(m_hListView, windowDC, client, m_Capture) &&
                      CreateWindowSized(m_hListView, windowDC, client, m_Compose);
    ReleaseDC(m_hListView, windowDC);
    if (made)
        return S_OK;
    ReleaseDesktopCapture();
    return E_FAIL;
}

// This header describes m_nWidth x m_nHeight 24-bit frames and is used both to create the section
// and to upload pixels. For 64x32 the image size is 64*32*3 = 6144 bytes.
BITMAPINFOHEADER BitBltRenderer::DescribeFrame() const
{
    // The frames are packed: the image size counts no row padding.
    return Describe24BitBitmap(m_nWidth, m_nHeight, m_nWidth * m_nHeight * 3);
}

HRESULT BitBltRenderer::CreateFrameBitmap()
{
    RECT client = {};
    GetClientRect(m_hListView, &client);
    // The frame must fit inside the client area, because it is later blitted at the client size
    // from its own origin.
    if (client.right - client.left < LONG(m_nWidth) || client.bottom - client.top < LONG(m_nHeight))
        return E_FAIL;
    HDC windowDC = GetWindowDC(m_hListView);
    if (!windowDC)
        return E_FAIL;
    const BITMAPINFOHEADER info = DescribeFrame();
    void* bits = nullptr;
    // With RGB colours the section takes nothing from the context it is given.
    const HBITMAP bitmap =
        CreateDIBSection(windowDC, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    const bool made = m_Frame.Create(windowDC, bitmap);
    ReleaseDC(m_hListView, windowDC);
    return made ? S_OK : E_FAIL;
}

HRESULT BitBltRenderer::ReleaseDesktopCapture()
{
    m_Capture.Reset();
    m_Compose.Reset();
    return S_OK;
}

HRESULT BitBltRenderer::ReleaseFrameBitmap()
{
    m_Frame.Reset();
    return S_OK;
}

HRESULT BitBltRenderer::Release()
{
    ReleaseDesktopCapture();
    ReleaseFrameBitmap();
    m_bInitialized = false;
    return S_OK;
}

HRESULT BitBltRenderer::Render(const void* pixels)
{
    // After Release the frame has no context, and the test expects E_FAIL there with valid pixels.
    // Null pixels are refused as well.
    if (!m_Frame.Dc() || !pixels)
        return E_FAIL;
    const BITMAPINFOHEADER info = DescribeFrame();
    // All m_nHeight rows of the packed pixels are copied into the frame section, laid out by the
    // same header used to create it.
    SetDIBits(m_Frame.Dc(), m_Frame.Bitmap(), 0, m_nHeight, pixels, reinterpret_cast<const BITMAPINFO*>(&info),
              DIB_RGB_COLORS);
    RECT client = {};
    GetClientRect(m_hListView, &client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    HDC windowDC = GetWindowDC(m_hListView);
    // The icons over the desktop colour, laid over the frame wherever they are not the key colour.
    PrintWindow(m_hListView, m_Capture.Dc(), 0);
    BitBlt(m_Compose.Dc(), client.left, client.top, width, height, m_Frame.Dc(), 0, 0, SRCCOPY);
    TransparentBlt(m_Compose.Dc(), client.left, client.top, width, height, m_Capture.Dc(), client.left, client.top,
                   width, height, kTransparentColor);
    // Only the composed bitmap reaches the window, so the screen never shows the frame without its
    // icons.
    BitBlt(windowDC, client.left, client.top, width, height, m_Compose.Dc(), 0, 0, SRCCOPY);
    ReleaseDC(m_hListView, windowDC);
    return S_OK;
}
