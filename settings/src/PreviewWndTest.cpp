// The preview window: the product's picture (a colour picture of 152 x 112 pixels) fills the client
// area of the window it is made in, stretched when that is another size; a module without the
// picture leaves the background; the window's end ends the message loop.
#include "PreviewWnd.h"

#include "SettingsResources.h"

#include <gtest/gtest.h>
#include <objbase.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
constexpr int kPictureWidth = 152;
constexpr int kPictureHeight = 112;

// Blue, green, red, unused: one 32-bit value a pixel, top row first.
using Pixels = std::vector<uint32_t>;

int Channel(uint32_t pixel, int shift)
{
    return static_cast<int>((pixel >> shift) & 0xFF);
}

// The mean of the absolute differences of every colour channel.
double Difference(const Pixels& a, const Pixels& b)
{
    double sum = 0.0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        for (const int shift : {0, 8, 16})
            sum += std::abs(Channel(a[i], shift) - Channel(b[i], shift));
    return a.empty() ? 1000.0 : sum / (3.0 * static_cast<double>(a.size()));
}

// How far the channels lie apart on average: 0 for a grey picture.
double Colourfulness(const Pixels& pixels)
{
    double sum = 0.0;
    for (const uint32_t pixel : pixels)
        sum += std::abs(Channel(pixel, 16) - Channel(pixel, 8)) + std::abs(Channel(pixel, 8) - Channel(pixel, 0)) +
               std::abs(Channel(pixel, 0) - Channel(pixel, 16));
    return pixels.empty() ? 0.0 : sum / static_cast<double>(pixels.size());
}

// What the device context shows there, stretched to width x height when the source is another size.
Pixels Capture(HDC source, int sourceWidth, int sourceHeight, int width, int height)
{
    Pixels pixels(static_cast<size_t>(width) * height);
    const HDC memory = CreateCompatibleDC(source);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ old = SelectObject(memory, bitmap);
    SetStretchBltMode(memory, HALFTONE);
    StretchBlt(memory, 0, 0, width, height, source, 0, 0, sourceWidth, sourceHeight, SRCCOPY);
    GdiFlush();
    memcpy(pixels.data(), bits, pixels.size() * sizeof(uint32_t));
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    return pixels;
}

// The picture resource decoded into its own bitmap, without the preview window's drawing.
Pixels DecodePicture(SIZE& size)
{
    Pixels pixels;
    const HMODULE module = GetModuleHandleA(nullptr);
    const HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(IDR_PREVIEW_PICTURE), "JPEGFILE");
    if (resource == nullptr)
        return pixels;
    const DWORD bytes = SizeofResource(module, resource);
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    memcpy(GlobalLock(block), LockResource(LoadResource(module, resource)), bytes);
    GlobalUnlock(block);
    ComRef<IStream> stream;
    ComRef<IPicture> picture;
    if (FAILED(CreateStreamOnHGlobal(block, TRUE, &stream)) ||
        FAILED(OleLoadPicture(stream.Get(), static_cast<LONG>(bytes), FALSE, IID_IPicture,
                              reinterpret_cast<void**>(&picture))))
        return pixels;
    OLE_HANDLE handle = 0;
    picture->get_Handle(&handle);
    const HBITMAP decoded = reinterpret_cast<HBITMAP>(static_cast<uintptr_t>(handle));
    BITMAP bitmap = {};
    GetObjectA(decoded, sizeof(bitmap), &bitmap);
    size = {bitmap.bmWidth, bitmap.bmHeight};
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    const HGDIOBJ old = SelectObject(memory, decoded);
    pixels = Capture(memory, bitmap.bmWidth, bitmap.bmHeight, bitmap.bmWidth, bitmap.bmHeight);
    SelectObject(memory, old);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

void PumpMessages()
{
    MSG message;
    for (int round = 0; round < 10; ++round)
    {
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) && message.message != WM_QUIT)
            DispatchMessageA(&message);
        Sleep(10);
    }
}

// A window with a client area of that size, standing in for the one Windows gives. It lies in a
// top-level window that stays for the whole test program: Wine takes seconds to let a bare popup go.
class CPreviewHost
{
public:
    CPreviewHost(int width, int height)
    {
        m_hWnd = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, width, height,
                                 Stage(), nullptr, GetModuleHandleA(nullptr), nullptr);
    }
    ~CPreviewHost()
    {
        if (IsWindow(m_hWnd))
            DestroyWindow(m_hWnd);
        // The preview ends the loop when it goes; this test's thread goes on.
        MSG quit;
        while (PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
        {
        }
    }
    HWND Get() const { return m_hWnd; }

private:
    static HWND Stage()
    {
        static const HWND stage = CreateWindowExA(0, "Static", "", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 20, 20, 400,
                                                 300, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        return stage;
    }

    HWND m_hWnd;
};

class PreviewWndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        m_Picture = DecodePicture(m_Size);
        ASSERT_FALSE(m_Picture.empty()) << "the picture resource decodes";
    }
    void TearDown() override { CoUninitialize(); }

    // Makes the preview in the host as the preview mode does and lets it paint; what its client
    // area shows, at the picture's size.
    Pixels Show(CPreviewWnd& preview, const CPreviewHost& host, HMODULE module) const
    {
        RECT client = {};
        GetClientRect(host.Get(), &client);
        EXPECT_NE(nullptr, preview.Create(host.Get(), client, "", WS_CHILD | WS_VISIBLE));
        preview.LoadPicture(module);
        preview.Show(SW_SHOW);
        UpdateWindow(preview.GetHandle());
        PumpMessages();
        const HDC dc = GetDC(preview.GetHandle());
        const Pixels shown = Capture(dc, client.right, client.bottom, kPictureWidth, kPictureHeight);
        ReleaseDC(preview.GetHandle(), dc);
        return shown;
    }

    SIZE m_Size = {};
    Pixels m_Picture;
};
}  // namespace

TEST_F(PreviewWndTest, PictureOfThePondInColour)
{
    EXPECT_EQ(kPictureWidth, m_Size.cx);
    EXPECT_EQ(kPictureHeight, m_Size.cy);
    EXPECT_GT(Colourfulness(m_Picture), 20.0);
}

TEST_F(PreviewWndTest, PictureFillsTheWindowItIsMadeIn)
{
    const struct
    {
        int width;
        int height;
        double tolerance;
    } cases[] = {{kPictureWidth, kPictureHeight, 2.0}, {300, 200, 12.0}, {100, 80, 12.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const CPreviewHost host(c.width, c.height);
        CPreviewWnd preview;
        EXPECT_LT(Difference(Show(preview, host, GetModuleHandleA(nullptr)), m_Picture), c.tolerance);
        RECT client = {};
        GetClientRect(preview.GetHandle(), &client);
        EXPECT_EQ(c.width, client.right);
        EXPECT_EQ(c.height, client.bottom);
    }
}

TEST_F(PreviewWndTest, NoPictureLeavesTheBackground)
{
    const CPreviewHost host(kPictureWidth, kPictureHeight);
    CPreviewWnd preview;
    const Pixels shown = Show(preview, host, GetModuleHandleA("kernel32.dll"));
    EXPECT_EQ(0.0, Colourfulness(shown)) << "the window colour, nothing else";
    EXPECT_GT(Difference(shown, m_Picture), 20.0);
}

TEST_F(PreviewWndTest, WindowsEndEndsTheLoop)
{
    CPreviewHost host(kPictureWidth, kPictureHeight);
    CPreviewWnd preview;
    Show(preview, host, GetModuleHandleA(nullptr));
    DestroyWindow(host.Get());
    EXPECT_EQ(nullptr, preview.GetHandle());
    MSG quit = {};
    ASSERT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(0u, quit.wParam);
}

TEST(PreviewWnd, NoWindowToBeMadeIn)
{
    CPreviewWnd preview;
    const RECT rect = {0, 0, 10, 10};
    EXPECT_EQ(nullptr, preview.Create(reinterpret_cast<HWND>(static_cast<uintptr_t>(1234)), rect, "",
                                      WS_CHILD | WS_VISIBLE));
    EXPECT_EQ(nullptr, preview.Create(nullptr, rect, "", WS_CHILD | WS_VISIBLE));
}
