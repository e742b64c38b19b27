/*
 * Captures the front buffer of a Direct3D 9 device into a JPEG file, written either to a given
 * path or to the first free numbered name in the user's Pictures folder. The helpers in the
 * anonymous namespace find that folder, test names and format error text. SaveScreenshot reports
 * every failure by throwing, and CaptureObjects releases the COM objects on each way out.
 */
#include "Engine/Screenshot.h"

#include <d3dx9.h>
#include <shlobj.h>

#include <cstdio>
#include <stdexcept>

namespace
{
constexpr int kMaxScreenshotNumber = 999;

// Falls back to the drive root when the shell cannot give the folder; either way the result ends
// with a backslash, so a prefix can be appended directly.
std::string PicturesFolder()
{
    char folder[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathA(nullptr, folder, CSIDL_MYPICTURES, FALSE))
        return "C:\\";
    return std::string(folder) + "\\";
}

bool FileExists(const std::string& path)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    return true;
}

std::string FormatMessageText(const char* format, const char* path)
{
    // snprintf cuts a longer text to fit the buffer and still ends it with a terminator.
    char text[MAX_PATH + 128];
    snprintf(text, sizeof(text), format, path);
    return text;
}

// Releases what the capture holds on every way out.
struct CaptureObjects
{
    IDirect3D9* d3d = nullptr;
    IDirect3DSurface9* surface = nullptr;
    ~CaptureObjects()
    {
        if (surface)
            surface->Release();
        if (d3d)
            d3d->Release();
    }
};
}  // namespace

// Tries numbers from 1 upward and stops at the first name with no file. %02i pads to two digits,
// so number 1 gives " Screenshot 01.jpg" and 100 gives " Screenshot 100.jpg". When all 999 names
// exist, the loop ends holding the name for 999. A null prefix counts as empty.
std::string MakeScreenshotFileName(const char* prefix)
{
    const std::string stem = PicturesFolder() + (prefix ? prefix : "");
    std::string name;
    for (int number = 1; number <= kMaxScreenshotNumber; ++number)
    {
        char suffix[32];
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

    CaptureObjects capture;
    D3DDISPLAYMODE mode = {};
    // GetDirect3D adds a reference, which is released at once. If that call or the mode query
    // fails, the surface below is requested at 0 x 0.
    if (SUCCEEDED(device->GetDirect3D(&capture.d3d)))
    {
        if (FAILED(capture.d3d->GetAdapterDisplayMode(monitorIndex, &mode)))
            mode.Width = mode.Height = 0;
        capture.d3d->Release();
        capture.d3d = nullptr;
    }

    // The scratch surface is sized to the adapter's display mode and is filled by
    // GetFrontBufferData. On any throw, capture's destructor releases it.
    if (FAILED(device->CreateOffscreenPlainSurface(mode.Width, mode.Height, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH,
                                                   &capture.surface, nullptr)))
        throw std::runtime_error("Function \"Screenshot\": IDirect3DDevice8::CreateOffscreenPlainSurface failed.");
    if (FAILED(device->GetFrontBufferData(multiMonitor ? monitorIndex : 0, capture.surface)))
        throw std::runtime_error("Function \"Screenshot\": IDirect3DDevice8::GetFrontBuffer failed.");
    if (FAILED(D3DXSaveSurfaceToFileA(fileName.c_str(), D3DXIFF_JPG, capture.surface, nullptr, nullptr)))
        throw std::runtime_error(
            FormatMessageText("Function \"Screenshot\": The file \"%s\" could not be created.", fileName.c_str()));
    // Reached only on success, because every failure leaves by an exception.
    return 0;
}

void ThrowScreenshotWriteError(const char* path)
{
    throw std::runtime_error(
        FormatMessageText("Function \"Screenshot\": Could not write all data to file \"%s\".", path));
}
