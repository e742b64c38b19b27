// Message maps: a window class lists the messages it answers as a table of records, each naming
// the message (for WM_COMMAND also the control and its notification code) and the member that
// handles it. The class's ProcessWindowMessage hands its table to DispatchMessageMap.
//
//   static const MessageMapEntry<CMyDlg> kMap[] = {
//       MessageEntry(WM_INITDIALOG, &CMyDlg::OnInitDialog),
//       CommandEntry(IDOK, BN_CLICKED, &CMyDlg::OnOK),
//   };
#pragma once

#include <windows.h>

#include <cstddef>

// One message as a handler receives it.
struct WindowMessage
{
    UINT message;
    WPARAM wParam;
    LPARAM lParam;

    // WM_COMMAND: the control, its number and the notification code.
    WORD GetCommandId() const { return LOWORD(wParam); }
    WORD GetNotifyCode() const { return HIWORD(wParam); }
    HWND GetControl() const { return reinterpret_cast<HWND>(lParam); }
};

template <typename T>
struct MessageMapEntry
{
    UINT message;
    // For WM_COMMAND records only.
    WORD id;
    WORD code;
    // Returns the message's result.
    LRESULT (T::*handler)(const WindowMessage&);
};

template <typename T>
constexpr MessageMapEntry<T> MessageEntry(UINT message, LRESULT (T::*handler)(const WindowMessage&))
{
    return {message, 0, 0, handler};
}

template <typename T>
constexpr MessageMapEntry<T> CommandEntry(WORD id, WORD code, LRESULT (T::*handler)(const WindowMessage&))
{
    return {WM_COMMAND, id, code, handler};
}

// Runs the first record that answers the message; false when none does (the message is not handled).
template <typename T, size_t N>
bool DispatchMessageMap(T& target, const MessageMapEntry<T> (&map)[N], const WindowMessage& message, LRESULT& result)
{
    for (const MessageMapEntry<T>& entry : map)
    {
        if (entry.message != message.message)
            continue;
        if (message.message == WM_COMMAND &&
            (entry.id != message.GetCommandId() || entry.code != message.GetNotifyCode()))
            continue;
        result = (target.*entry.handler)(message);
        return true;
    }
    return false;
}
