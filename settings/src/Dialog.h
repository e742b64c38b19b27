// Base of the settings program's dialogs: runs a dialog resource modally and passes each of its
// messages to the derived class's message map (ProcessWindowMessage, see MessageMap.h). Messages
// the map does not handle get the system's default dialog behaviour.
#pragma once

#include "Window.h"

class CDialogImpl : public CWindow
{
public:
    CDialogImpl() = default;
    CDialogImpl(const CDialogImpl&) = delete;
    CDialogImpl& operator=(const CDialogImpl&) = delete;
    virtual ~CDialogImpl() = default;

    // Shows the dialog of that resource number until EndDialog; WM_INITDIALOG carries initParam.
    // The result is EndDialog's, or -1 when the dialog could not be created.
    INT_PTR DoModal(int resourceId, HWND owner = nullptr, LPARAM initParam = 0);
    // The same dialog without a loop of its own: the caller's message loop runs it and the caller
    // destroys it (EndDialog only hides it). Null when it could not be created.
    HWND Create(int resourceId, HWND owner = nullptr, LPARAM initParam = 0);
    bool EndDialog(INT_PTR result) const;

    // The message map: true when the message was handled, with its result in result. Only map 0
    // is asked.
    virtual bool ProcessWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                      DWORD mapId) = 0;

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    LPARAM m_InitParam = 0;
};
