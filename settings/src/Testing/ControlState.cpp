/*
 * Reads a dialog's control states by window messages on the GetDlgItem handles, which also works
 * for another process's windows. Combo box entries are read in UTF-16 and converted to the ANSI
 * code page.
 */
#include "ControlState.h"

#include <commctrl.h>

namespace
{
std::string Entry(HWND list, LRESULT index)
{
    wchar_t text[256] = {};
    // A negative index (no selection) reads as empty, and so does an entry of 256 characters or
    // more, which keeps the text inside the buffer.
    if (index < 0 || SendMessageW(list, CB_GETLBTEXTLEN, index, 0) >= 256)
        return std::string();
    SendMessageW(list, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
    char narrow[512] = {};
    // The narrow buffer is twice the wide one, so that double-byte ANSI characters fit.
    WideCharToMultiByte(CP_ACP, 0, text, -1, narrow, sizeof(narrow), nullptr, nullptr);
    return narrow;
}
}  // namespace

std::string Text(HWND dialog, int id)
{
    char text[1024] = {};
    const int length = GetWindowTextA(GetDlgItem(dialog, id), text, sizeof(text));
    return std::string(text, length > 0 ? length : 0);
}

bool IsChecked(HWND dialog, int id)
{
    return SendMessageA(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool IsEnabled(HWND dialog, int id)
{
    return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE;
}

int Position(HWND dialog, int id)
{
    return static_cast<int>(SendMessageA(GetDlgItem(dialog, id), TBM_GETPOS, 0, 0));
}

std::vector<std::string> Entries(HWND list)
{
    std::vector<std::string> entries;
    const LRESULT count = SendMessageW(list, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i)
        entries.push_back(Entry(list, i));
    return entries;
}

std::string SelectedEntry(HWND list)
{
    // Without a selection, CB_GETCURSEL gives a negative index, which Entry turns into an empty
    // string.
    return Entry(list, SendMessageW(list, CB_GETCURSEL, 0, 0));
}
