/*
 * Each CWindow call forwards to one ANSI Win32 function or sends one message to the stored handle.
 * Check-box calls send BM_ messages, trackbar calls TBM_ messages and drop-down calls CB_
 * messages, so each group only acts on its kind of control.
 */
#include "Window.h"

#include <commctrl.h>

LRESULT CWindow::Send(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
}

std::string CWindow::GetText() const
{
    char text[1024];
    const int length = ::GetWindowTextA(m_hWnd, text, sizeof(text));
    // The clamp keeps the length at zero or more whatever GetWindowTextA returns. Text longer than
    // the buffer comes back cut to 1023 characters.
    return std::string(text, length > 0 ? length : 0);
}

void CWindow::SetText(const std::string& text) const
{
    ::SetWindowTextA(m_hWnd, text.c_str());
}

void CWindow::Enable(bool enable) const
{
    ::EnableWindow(m_hWnd, enable ? TRUE : FALSE);
}

bool CWindow::IsEnabled() const
{
    return ::IsWindowEnabled(m_hWnd) != FALSE;
}

void CWindow::Show(int command) const
{
    ::ShowWindow(m_hWnd, command);
}

void CWindow::Destroy() const
{
    ::DestroyWindow(m_hWnd);
}

void CWindow::SetCheck(bool checked) const
{
    Send(BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED);
}

bool CWindow::IsChecked() const
{
    // A third-state (indeterminate) box reads as unchecked.
    return Send(BM_GETCHECK) == BST_CHECKED;
}

void CWindow::SetTrackRange(int minimum, int maximum) const
{
    // Only the second call redraws, so setting both ends repaints the trackbar once.
    Send(TBM_SETRANGEMIN, FALSE, minimum);
    Send(TBM_SETRANGEMAX, TRUE, maximum);
}

void CWindow::SetTrackPos(int position) const
{
    Send(TBM_SETPOS, TRUE, position);
}

int CWindow::GetTrackPos() const
{
    return static_cast<int>(Send(TBM_GETPOS));
}

int CWindow::AddString(const std::string& text) const
{
    // The result is the new entry's index, or a negative error value. With a sorted list that
    // index need not be the last one.
    return static_cast<int>(Send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
}

void CWindow::SetItemData(int index, LPARAM data) const
{
    Send(CB_SETITEMDATA, index, data);
}

LPARAM CWindow::GetItemData(int index) const
{
    return Send(CB_GETITEMDATA, index);
}

int CWindow::GetCurSel() const
{
    return static_cast<int>(Send(CB_GETCURSEL));
}

void CWindow::SetCurSel(int index) const
{
    Send(CB_SETCURSEL, index);
}

void CWindow::ResetContent() const
{
    Send(CB_RESETCONTENT);
}
