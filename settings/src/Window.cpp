#include "Window.h"

#include <commctrl.h>

LRESULT CWindow::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
}

std::string CWindow::GetWindowText() const
{
    char text[1024];
    const int length = ::GetWindowTextA(m_hWnd, text, sizeof(text));
    return std::string(text, length > 0 ? length : 0);
}

void CWindow::SetWindowText(const std::string& text) const
{
    ::SetWindowTextA(m_hWnd, text.c_str());
}

void CWindow::EnableWindow(bool enable) const
{
    ::EnableWindow(m_hWnd, enable ? TRUE : FALSE);
}

bool CWindow::IsWindowEnabled() const
{
    return ::IsWindowEnabled(m_hWnd) != FALSE;
}

void CWindow::ShowWindow(int command) const
{
    ::ShowWindow(m_hWnd, command);
}

void CWindow::SetCheck(bool checked) const
{
    SendMessage(BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED);
}

bool CWindow::IsChecked() const
{
    return SendMessage(BM_GETCHECK) == BST_CHECKED;
}

void CWindow::SetTrackRange(int minimum, int maximum) const
{
    SendMessage(TBM_SETRANGEMIN, FALSE, minimum);
    SendMessage(TBM_SETRANGEMAX, TRUE, maximum);
}

void CWindow::SetTrackPos(int position) const
{
    SendMessage(TBM_SETPOS, TRUE, position);
}

int CWindow::GetTrackPos() const
{
    return static_cast<int>(SendMessage(TBM_GETPOS));
}
