/*
 * Shows the product's JPEG resource stretched over a child window. RunPreviewWindow sizes the
 * child to the parent's client area and creates it. LoadPicture then copies the resource into a
 * global memory block, wraps it in a stream and decodes it with OleLoadPicture, and a message loop
 * runs. OnPaint renders the held picture over the whole client area on each paint, and OnDestroy
 * posts the quit message that ends the loop. Without a loaded picture, painting leaves the
 * background.
 */
#include "PreviewWnd.h"

#include "Engine/Utils/Log.h"
#include "Module.h"
#include "SettingsResources.h"

#include <cstring>

namespace
{
// The picture's bytes in a movable memory block of their own, as a stream over it that frees the
// block with itself; null when any step fails.
ComRef<IStream> OpenResourceStream(HMODULE module, const char* type, int id, DWORD& size)
{
    // A missing resource skips LoadResource, and the function returns null.
    const HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(id), type);
    const HGLOBAL loaded = resource != nullptr ? LoadResource(module, resource) : nullptr;
    if (loaded == nullptr)
        return nullptr;
    size = SizeofResource(module, resource);
    // OleLoadPicture reads from a stream, so the bytes are copied into a block that
    // CreateStreamOnHGlobal can take over.
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (block == nullptr)
        return nullptr;
    const void* const data = LockResource(loaded);
    void* const copy = data != nullptr ? GlobalLock(block) : nullptr;
    if (copy != nullptr)
    {
        memcpy(copy, data, size);
        GlobalUnlock(block);
    }
    ComRef<IStream> stream;
    // TRUE hands the block to the stream, which frees it when released; the block is freed here
    // only when no stream is made.
    if (FAILED(CreateStreamOnHGlobal(block, TRUE, &stream)))
    {
        GlobalFree(block);
        return nullptr;
    }
    return stream;
}

void RunMessageLoop()
{
    MSG message;
    // GetMessage returns 0 for WM_QUIT and -1 on error, and either ends the loop.
    while (GetMessageA(&message, nullptr, 0, 0) > 0)
    {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}
}  // namespace

bool CPreviewWnd::ProcessWindowMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                       DWORD mapId)
{
    static const MessageMapEntry<CPreviewWnd> kMessageMap[] = {
        MessageEntry(WM_PAINT, &CPreviewWnd::OnPaint),
        MessageEntry(WM_DESTROY, &CPreviewWnd::OnDestroy),
    };
    if (mapId != 0)
        return false;
    return DispatchMessageMap(*this, kMessageMap, WindowMessage{message, wParam, lParam}, result);
}

bool CPreviewWnd::LoadPicture(HMODULE module)
{
    DWORD size = 0;
    const ComRef<IStream> stream = OpenResourceStream(module, "JPEGFILE", IDR_PREVIEW_PICTURE, size);
    if (!stream)
        return false;
    ComRef<IPicture> picture;
    // The resource's size tells OleLoadPicture how many bytes of the stream to read.
    if (FAILED(OleLoadPicture(stream.Get(), static_cast<LONG>(size), FALSE, IID_IPicture,
                              reinterpret_cast<void**>(&picture))) ||
        !picture)
        return false;
    // Kept only after a successful decode; a failure leaves m_Picture as it was.
    m_Picture = picture;
    // These HIMETRIC sizes become the source rectangle in OnPaint.
    m_Picture->get_Width(&m_Width);
    m_Picture->get_Height(&m_Height);
    return true;
}

LRESULT CPreviewWnd::OnPaint(const WindowMessage&)
{
    PAINTSTRUCT paint;
    // BeginPaint validates the update region even when there is nothing to render.
    const HDC dc = BeginPaint(m_hWnd, &paint);
    RECT client = {};
    GetClientRect(m_hWnd, &client);
    // HIMETRIC runs upwards: the source starts at the picture's top and spans a negative height.
    if (m_Picture)
        m_Picture->Render(dc, 0, 0, client.right - client.left, client.bottom - client.top, 0, m_Height, m_Width,
                          -m_Height, nullptr);
    EndPaint(m_hWnd, &paint);
    return 0;
}

LRESULT CPreviewWnd::OnDestroy(const WindowMessage&)
{
    // Exit code 0 ends RunMessageLoop; the test checks that WM_QUIT carries 0.
    PostQuitMessage(0);
    return 0;
}

void RunPreviewWindow(HWND parent)
{
    RECT rect = {};
    GetClientRect(parent, &rect);
    // Without border or caption styles the rectangle is not enlarged, so the child matches the
    // parent's client area; the test checks 152 x 112.
    AdjustWindowRect(&rect, WS_CHILD | WS_VISIBLE, FALSE);
    CPreviewWnd preview;
    // A handle that names no window makes creation fail, and the function returns without a loop.
    if (preview.Create(parent, rect, "", WS_CHILD | WS_VISIBLE) == nullptr)
    {
        LogPrint(GlobalLog, "The preview window could not be made in window 0x%p: %lu\n", static_cast<void*>(parent),
                 GetLastError());
        return;
    }
    // A failed load is only logged: the window is still shown and runs its loop.
    if (!preview.LoadPicture(GlobalModule.GetResourceInstance()))
        LogPrint(GlobalLog, "ERROR: the preview picture could not be loaded\n");
    preview.Show(SW_SHOW);
    // Blocks until OnDestroy posts the quit message.
    RunMessageLoop();
}
