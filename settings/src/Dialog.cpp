/*
 * Connects Win32 dialog procedures to the C++ dialog object. DoModal and Create hand the object's
 * address to the system as the creation parameter, and DialogProc stores it in DWLP_USER on
 * WM_INITDIALOG. Each later message is looked up there and passed to ProcessWindowMessage. The
 * caller's init parameter waits in m_InitParam until WM_INITDIALOG puts it in place of lParam. On
 * WM_NCDESTROY the link is cut both ways, so the object no longer refers to a destroyed window.
 */
#include "Dialog.h"

#include "Module.h"

namespace
{
// The messages whose result a dialog procedure returns itself; every other result goes through
// DWLP_MSGRESULT.
bool ReturnsResultDirectly(UINT message)
{
    switch (message)
    {
    case WM_INITDIALOG:
    case WM_CHARTOITEM:
    case WM_COMPAREITEM:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_QUERYDRAGICON:
    case WM_VKEYTOITEM:
        return true;
    default:
        return false;
    }
}
}  // namespace

INT_PTR CDialogImpl::DoModal(int resourceId, HWND owner, LPARAM initParam)
{
    // This is stored first because the creation parameter slot carries this object, not initParam.
    m_InitParam = initParam;
    return DialogBoxParamA(GlobalModule.GetResourceInstance(), MAKEINTRESOURCEA(resourceId), owner, DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

HWND CDialogImpl::Create(int resourceId, HWND owner, LPARAM initParam)
{
    m_InitParam = initParam;
    return CreateDialogParamA(GlobalModule.GetResourceInstance(), MAKEINTRESOURCEA(resourceId), owner, DialogProc,
                              reinterpret_cast<LPARAM>(this));
}

bool CDialogImpl::EndDialog(INT_PTR result) const
{
    return ::EndDialog(m_hWnd, result) != FALSE;
}

INT_PTR CALLBACK CDialogImpl::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The object arrives with WM_INITDIALOG; the few messages before it get the default handling.
    if (message == WM_INITDIALOG)
    {
        auto* const created = reinterpret_cast<CDialogImpl*>(lParam);
        SetWindowLongPtrA(window, DWLP_USER, reinterpret_cast<LONG_PTR>(created));
        created->m_hWnd = window;
        // The handler therefore sees the caller's initParam and never the object pointer.
        lParam = created->m_InitParam;
    }
    auto* const dialog = reinterpret_cast<CDialogImpl*>(GetWindowLongPtrA(window, DWLP_USER));
    if (dialog == nullptr)
        return FALSE;
    LRESULT result = 0;
    const bool handled = dialog->ProcessWindowMessage(window, message, wParam, lParam, result, 0);
    if (message == WM_NCDESTROY)
    {
        SetWindowLongPtrA(window, DWLP_USER, 0);
        dialog->m_hWnd = nullptr;
    }
    if (!handled)
        return FALSE;
    if (ReturnsResultDirectly(message))
        return static_cast<INT_PTR>(result);
    SetWindowLongPtrA(window, DWLP_MSGRESULT, result);
    return TRUE;
}
