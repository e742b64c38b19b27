/*
 * Saves the current picture of one adapter as a JPEG, either to a given path or to the first free
 * numbered name in the user's pictures folder. SaveScreenshot sizes a scratch surface from the
 * adapter's display mode and copies the front buffer into it. If that copy is all black, it
 * refills the surface from the monitor's screen area through GDI, and then D3DX writes the file. A
 * null device throws std::invalid_argument, other failures throw std::runtime_error, and success
 * returns 0.
 */
#include "Engine/Graphics/Screenshot.h"

#include "Engine/Utils/ComRef.h"

#include <d3dx9.h>
#include <shlobj.h>

#include <cstdint>
#include <cstdio>
#include <stdexcept>

namespace
{
// If every number from 01 to 999 is taken, the last name tried, number 999, is returned.
constexpr int kMaxScreenshotNumber = 999;

std::string PicturesFolder()
{
    char folder[MAX_PATH] = {};
    // When the shell cannot give the folder, the drive root is used instead.
    if (!SHGetSpecialFolderPathA(nullptr, folder, CSIDL_MYPICTURES, FALSE))
        return "C:\\";
    return std::string(folder) + "\\";
}

bool FileExists(const std::string& path)
{
    WIN32_FIND_DATAA found;
    // A directory search rather than an open, so an existing file is neither opened nor locked.
    HANDLE search = FindFirstFileA(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    return true;
}

std::string FormatMessageText(const char* format, const char* path)
{
    char text[MAX_PATH + 128];
    // snprintf cuts the text to fit the buffer, so a path longer than about MAX_PATH is shortened
    // in the message.
    snprintf(text, sizeof(text), format, path);
    return text;
}

// Some drivers (Wine on a software GL) cannot read the front buffer: they report success and hand
// back black. An all-black capture is then taken again from the screen, which for a picture that
// really is black is black as well.
bool IsBlankCapture(IDirect3DSurface9* surface)
{
    D3DSURFACE_DESC desc = {};
    surface->GetDesc(&desc);
    D3DLOCKED_RECT locked = {};
    // A surface that cannot be locked counts as not blank, so no GDI capture is tried.
    if (FAILED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
        return false;
    bool blank = true;
    // Stops at the first texel with any colour; alpha is masked off, so only the RGB bytes count.
    for (UINT y = 0; y < desc.Height && blank; ++y)
    {
        // Rows are stepped by Pitch, which may exceed Width * 4, and each texel is read as 32 bits
        // to match the A8R8G8B8 capture surface.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch);
        for (UINT x = 0; x < desc.Width; ++x)
        {
            if ((row[x] & 0x00FFFFFF) != 0)
            {
                blank = false;
                break;
            }
        }
    }
    surface->UnlockRect();
    return blank;
}

// What the monitor shows, read through GDI into the capture surface: in a window, the front buffer
// of Direct3D is the screen's picture anyway.
void CaptureScreenArea(IDirect3DSurface9* surface, HMONITOR monitor)
{
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    // Without the monitor's rectangle nothing is copied, and the black capture stays.
    if (!GetMonitorInfoA(monitor, &info))
        return;
    D3DSURFACE_DESC desc = {};
    surface->GetDesc(&desc);

    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO bitmapInfo = {};
    bitmapInfo.bmiHeader.biSize = sizeof(bitmapInfo.bmiHeader);
    bitmapInfo.bmiHeader.biWidth = static_cast<LONG>(desc.Width);
    // A negative height makes the DIB top-down, so row 0 of bits is the top of the screen, as it
    // is on the surface.
    bitmapInfo.bmiHeader.biHeight = -static_cast<LONG>(desc.Height);
    bitmapInfo.bmiHeader.biPlanes = 1;
    bitmapInfo.bmiHeader.biBitCount = 32;
    bitmapInfo.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &bitmapInfo, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap && bits)
    {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        // Copies from the monitor's top-left corner in virtual-screen coordinates, at the
        // surface's size, which came from the display mode.
        BitBlt(memory, 0, 0, desc.Width, desc.Height, screen, info.rcMonitor.left, info.rcMonitor.top, SRCCOPY);
        // GDI may batch the blit; flushing makes the bits complete before they are read.
        GdiFlush();
        D3DLOCKED_RECT locked = {};
        if (SUCCEEDED(surface->LockRect(&locked, nullptr, 0)))
        {
            // DIB rows are packed at Width texels each, while surface rows use Pitch; the top byte
            // is forced to 0xFF so every texel is opaque.
            for (UINT y = 0; y < desc.Height; ++y)
            {
                const auto* source = static_cast<const uint32_t*>(bits) + y * desc.Width;
                auto* target = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
                for (UINT x = 0; x < desc.Width; ++x)
                    target[x] = source[x] | 0xFF000000u;
            }
            surface->UnlockRect();
        }
        // The old bitmap is put back first, because GDI must not delete a bitmap that is still
        // selected into a DC.
        SelectObject(memory, previous);
    }
    if (bitmap)
        DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}
}  // namespace

std::string MakeScreenshotFileName(const char* prefix)
{
    const std::string stem = PicturesFolder() + (prefix ? prefix : "");
    std::string name;
    for (int number = 1; number <= kMaxScreenshotNumber; ++number)
    {
        char suffix[32];
        // %02i pads to two digits: 1 gives " Screenshot 01.jpg", and 100 gives " Screenshot
        // 100.jpg".
        snprintf(suffix, sizeof(suffix), " Screenshot %02i.jpg", number);
        name = stem + suffix;
        if (!FileExists(name))
            break;
    }
    return name;
}

int SaveScreenshot(int monitorIndex, bool multiMonitor, IDirect3DDevice9* device, const char* prefix,
                   const char* path)
{
    if (!device)
        throw std::invalid_argument("Function \"Screenshot\": LPDIRECT3DDEVICE9 lpDevice is NULL.");
    const std::string fileName = path ? std::string(path) : MakeScreenshotFileName(prefix);

    D3DDISPLAYMODE mode = {};
    HMONITOR adapterMonitor = nullptr;
    ComRef<IDirect3D9> d3d;
    if (SUCCEEDED(device->GetDirect3D(&d3d)) && d3d)
    {
        // A failed query leaves the size at 0 x 0.
        if (FAILED(d3d->GetAdapterDisplayMode(monitorIndex, &mode)))
            mode.Width = mode.Height = 0;
        adapterMonitor = d3d->GetAdapterMonitor(monitorIndex);
    }

    ComRef<IDirect3DSurface9> capture;
    if (FAILED(device->CreateOffscreenPlainSurface(mode.Width, mode.Height, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH,
                                                   &capture, nullptr)) ||
        !capture)
        throw std::runtime_error("Function \"Screenshot\": IDirect3DDevice8::CreateOffscreenPlainSurface failed.");
    // The swap chain follows the monitor only in multi-monitor mode; otherwise the first swap
    // chain is read.
    const UINT swapChain = multiMonitor ? monitorIndex : 0;
    if (FAILED(device->GetFrontBufferData(swapChain, capture.Get())))
        throw std::runtime_error("Function \"Screenshot\": IDirect3DDevice8::GetFrontBuffer failed.");
    if (IsBlankCapture(capture.Get()))
        CaptureScreenArea(capture.Get(), adapterMonitor);
    // Any existing file at fileName is replaced, as the device test with an explicit path expects.
    if (FAILED(D3DXSaveSurfaceToFileA(fileName.c_str(), D3DXIFF_JPG, capture.Get(), nullptr, nullptr)))
        throw std::runtime_error(
            FormatMessageText("Function \"Screenshot\": The file \"%s\" could not be created.", fileName.c_str()));
    return 0;
}

void ThrowScreenshotWriteError(const char* path)
{
    throw std::runtime_error(
        FormatMessageText("Function \"Screenshot\": Could not write all data to file \"%s\".", path));
}
