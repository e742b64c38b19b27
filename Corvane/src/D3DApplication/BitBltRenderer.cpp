#include "Engine/D3DApplication/BitBltRenderer.h"

#include "Engine/D3DApplication/DirectDrawUtils.h"

namespace
{
// The desktop's key colour: the icon view shows it wherever no icon is drawn.
constexpr COLORREF kTransparentColor = 0x00100010;

bool Selected(HGDIOBJ previous)
{
    return previous != nullptr && previous != HGDI_ERROR;
}

// A memory device context with a bitmap of the window's client size selected into it.
bool CreateWindowSizedPair(HWND window, HDC windowDC, const RECT& client, HDC& dc, HBITMAP& bitmap)
{
    dc = CreateCompatibleDC(windowDC);
    if (!dc)
        return false;
    HDC windowClientDC = GetDC(window);
    bitmap = CreateCompatibleBitmap(windowClientDC, client.right - client.left, client.bottom - client.top);
    ReleaseDC(window, windowClientDC);
    return bitmap && Selected(SelectObject(dc, bitmap));
}

void DeletePair(HDC& dc, HBITMAP& bitmap)
{
    if (dc)
        DeleteDC(dc);
    if (bitmap)
        DeleteObject(bitmap);
    dc = nullptr;
    bitmap = nullptr;
}
}  // namespace

HRESULT BitBltRenderer::Init(uint32_t width, uint32_t height)
{
    m_nWidth = width;
    m_nHeight = height;
    const HRESULT capture = CreateDesktopCapture();
    if (FAILED(capture))
        return capture;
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
    m_hListView = FindWindowExA(view, nullptr, "SysListView32", nullptr);
    HDC windowDC = GetWindowDC(m_hListView);
    if (!windowDC)
        return E_FAIL;
    RECT client = {};
    GetClientRect(m_hListView, &client);
    const bool made = CreateWindowSizedPair(m_hListView, windowDC, client, m_hCaptureDC, m_hCaptureBitmap) &&
                      CreateWindowSizedPair(m_hListView, windowDC, client, m_hComposeDC, m_hComposeBitmap);
    ReleaseDC(m_hListView, windowDC);
    if (made)
        return S_OK;
    ReleaseDesktopCapture();
    return E_FAIL;
}

BITMAPINFOHEADER BitBltRenderer::DescribeFrame() const
{
    // The frames are packed: the image size counts no row padding.
    return Describe24BitBitmap(m_nWidth, m_nHeight, m_nWidth * m_nHeight * 3);
}

HRESULT BitBltRenderer::CreateFrameBitmap()
{
    RECT client = {};
    GetClientRect(m_hListView, &client);
    if (client.right - client.left < LONG(m_nWidth) || client.bottom - client.top < LONG(m_nHeight))
        return E_FAIL;
    HDC windowDC = GetWindowDC(m_hListView);
    if (!windowDC)
        return E_FAIL;
    m_hFrameDC = CreateCompatibleDC(windowDC);
    if (!m_hFrameDC)
    {
        ReleaseDC(m_hListView, windowDC);
        return E_FAIL;
    }
    const BITMAPINFOHEADER info = DescribeFrame();
    void* bits = nullptr;
    m_hFrameBitmap = CreateDIBSection(m_hFrameDC, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits,
                                      nullptr, 0);
    const bool made = m_hFrameBitmap && Selected(SelectObject(m_hFrameDC, m_hFrameBitmap));
    ReleaseDC(m_hListView, windowDC);
    if (made)
        return S_OK;
    ReleaseFrameBitmap();
    return E_FAIL;
}

HRESULT BitBltRenderer::ReleaseDesktopCapture()
{
    DeletePair(m_hCaptureDC, m_hCaptureBitmap);
    DeletePair(m_hComposeDC, m_hComposeBitmap);
    return S_OK;
}

HRESULT BitBltRenderer::ReleaseFrameBitmap()
{
    DeletePair(m_hFrameDC, m_hFrameBitmap);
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
    if (!m_hFrameDC || !pixels)
        return E_FAIL;
    const BITMAPINFOHEADER info = DescribeFrame();
    SetDIBits(m_hFrameDC, m_hFrameBitmap, 0, m_nHeight, pixels, reinterpret_cast<const BITMAPINFO*>(&info),
              DIB_RGB_COLORS);
    RECT client = {};
    GetClientRect(m_hListView, &client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    HDC windowDC = GetWindowDC(m_hListView);
    // The icons over the desktop colour, laid over the frame wherever they are not the key colour.
    PrintWindow(m_hListView, m_hCaptureDC, 0);
    BitBlt(m_hComposeDC, client.left, client.top, width, height, m_hFrameDC, 0, 0, SRCCOPY);
    TransparentBlt(m_hComposeDC, client.left, client.top, width, height, m_hCaptureDC, client.left, client.top, width,
                   height, kTransparentColor);
    BitBlt(windowDC, client.left, client.top, width, height, m_hComposeDC, 0, 0, SRCCOPY);
    ReleaseDC(m_hListView, windowDC);
    return S_OK;
}
