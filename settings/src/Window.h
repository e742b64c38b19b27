// A borrowed window handle with the calls that the settings program's dialogs make on themselves
// and on their controls. It owns nothing: the window belongs to whoever created it.
#pragma once

#include <windows.h>

#include <string>

class CWindow
{
public:
    CWindow(HWND window = nullptr) : m_hWnd(window) {}

    HWND GetHandle() const { return m_hWnd; }
    bool IsWindow() const { return m_hWnd != nullptr && ::IsWindow(m_hWnd); }

    CWindow GetDlgItem(int id) const { return CWindow(::GetDlgItem(m_hWnd, id)); }
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

    // At most 1023 characters.
    std::string GetText() const;
    void SetText(const std::string& text) const;
    void Enable(bool enable) const;
    bool IsEnabled() const;
    void Show(int command) const;
    void Destroy() const;

    // Check boxes.
    void SetCheck(bool checked) const;
    bool IsChecked() const;

    // Trackbars: range and position, each with a redraw.
    void SetTrackRange(int minimum, int maximum) const;
    void SetTrackPos(int position) const;
    int GetTrackPos() const;

    // Drop-down lists: each entry has its text and a number (item data); -1 is no entry.
    int AddString(const std::string& text) const;
    void SetItemData(int index, LPARAM data) const;
    LPARAM GetItemData(int index) const;
    int GetCurSel() const;
    void SetCurSel(int index) const;
    void ResetContent() const;

protected:
    HWND m_hWnd;
};
