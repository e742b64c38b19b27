// The preview that Windows shows on its screensaver page: the product's picture (the JPEG resource
// "JPEGFILE" 150) stretched over a child window that covers the page's preview window. Destroying
// the window (Windows destroys its parent) ends the message loop.
#pragma once

#include "Engine/Utils/ComRef.h"
#include "MessageMap.h"
#include "WindowImpl.h"

#include <ocidl.h>
#include <olectl.h>

class CPreviewWnd : public CWindowImpl
{
public:
    bool ProcessWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD mapId) override;

    // Decodes the picture resource of the module; false (nothing shown) when it is missing or
    // cannot be decoded.
    bool LoadPicture(HMODULE module);

private:
    LRESULT OnPaint(const WindowMessage& message);
    LRESULT OnDestroy(const WindowMessage& message);

    ComRef<IPicture> m_Picture;
    // HIMETRIC units, as the picture reports them.
    OLE_XSIZE_HIMETRIC m_Width = 0;
    OLE_YSIZE_HIMETRIC m_Height = 0;
};

// Shows the preview in the window of that handle until the window is destroyed. Returns at once
// when there is no such window.
void RunPreviewWindow(HWND parent);
