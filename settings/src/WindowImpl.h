// Base of the settings program's own windows, those that are not dialogs: creates the window with
// one window class that the program registers for them (redrawn on resizing, double clicks, arrow
// cursor, window-coloured background) and passes each message to the derived class's message map
// (ProcessWindowMessage, see MessageMap.h); what the map leaves goes to the default window
// procedure.
#pragma once

#include "Window.h"

class CWindowImpl : public CWindow
{
public:
    CWindowImpl() = default;
    CWindowImpl(const CWindowImpl&) = delete;
    CWindowImpl& operator=(const CWindowImpl&) = delete;
    // A window still there goes with its object.
    virtual ~CWindowImpl();

    // Null when the window could not be made (a child needs an existing parent).
    HWND Create(HWND parent, const RECT& rect, const char* title, DWORD style, DWORD exStyle = 0, UINT id = 0);

    // The message map: true when the message was handled, with its result in result. Only map 0
    // is asked.
    virtual bool ProcessWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                      DWORD mapId) = 0;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};
