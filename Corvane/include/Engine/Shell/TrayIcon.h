// The animated wallpaper's icon in the taskbar's notification area: added once the output is live,
// given to the shell again when the taskbar is made anew ("TaskbarCreated"), shown with a balloon
// when the output stops on its own, and removed at teardown. The shell call goes through a function
// that tests replace, so that no test needs a taskbar.
//   CTrayIcon icon;
//   icon.Add(window, title);
//   if (message == icon.GetTaskbarCreatedMessage()) icon.Refresh();
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <string>

// The icon's id, the message its mouse events arrive with, and the program's icon resource.
constexpr UINT kTrayIconId = 15;
constexpr UINT kTrayCallbackMessage = 2024;
constexpr WORD kTrayIconResource = 100;

class CTrayIcon
{
public:
    // Shell_NotifyIconA and its kin: (NIM_ADD, NIM_MODIFY or NIM_DELETE, the record).
    using NotifyFunction = std::function<BOOL(DWORD, NOTIFYICONDATAA*)>;

    CTrayIcon();
    ~CTrayIcon();
    CTrayIcon(const CTrayIcon&) = delete;
    CTrayIcon& operator=(const CTrayIcon&) = delete;

    void SetNotifyFunction(NotifyFunction notify) { m_Notify = std::move(notify); }

    // The icon of the program's resource at the small-icon size, with the tip (cut to what the
    // record holds); its mouse events go to the window. Registers "TaskbarCreated".
    void Add(HWND window, const std::string& tip);
    // The record again (NIM_MODIFY, and NIM_ADD when the taskbar no longer knows it).
    void Refresh();
    // Gone from the taskbar; nothing when it was never added.
    void Remove();
    // A balloon on the icon for the given seconds; the record kept for a refresh has none.
    void ShowBalloon(const std::string& title, const std::string& text, float seconds);

    // 0 until the icon was added.
    UINT GetTaskbarCreatedMessage() const { return m_uTaskbarCreatedMessage; }
    const NOTIFYICONDATAA& GetData() const { return m_TrayIconData; }

private:
    NotifyFunction m_Notify;
    NOTIFYICONDATAA m_TrayIconData = {};
    UINT m_uTaskbarCreatedMessage = 0;
    bool m_bAdded = false;
};
