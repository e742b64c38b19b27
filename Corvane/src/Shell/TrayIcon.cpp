// The wallpaper's tray icon record and the shell calls made with it.
#include "Engine/Shell/TrayIcon.h"

#include <algorithm>
#include <cstring>

namespace
{
// The balloon's time-out of the record that is kept (its own is set per balloon).
constexpr UINT kRecordTimeout = 3;

// Copies the text into the field, cut to what the field holds with its terminating zero.
template <size_t Size>
void CopyField(char (&field)[Size], const std::string& text)
{
    const size_t length = std::min(text.size(), Size - 1);
    std::memcpy(field, text.c_str(), length);
    field[length] = '\0';
}
}  // namespace

CTrayIcon::CTrayIcon() : m_Notify(&Shell_NotifyIconA) {}

CTrayIcon::~CTrayIcon()
{
    if (m_TrayIconData.hIcon)
        DestroyIcon(m_TrayIconData.hIcon);
}

// The shell's answer is not looked at: a taskbar that is missing now gets the icon with its
// "TaskbarCreated" message.
void CTrayIcon::Add(HWND window, const std::string& tip)
{
    if (m_TrayIconData.hIcon)
        DestroyIcon(m_TrayIconData.hIcon);
    m_TrayIconData = {};
    m_TrayIconData.cbSize = sizeof(m_TrayIconData);
    m_TrayIconData.hWnd = window;
    m_TrayIconData.uID = kTrayIconId;
    m_TrayIconData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    m_TrayIconData.uCallbackMessage = kTrayCallbackMessage;
    // The program's own module holds the icon.
    m_TrayIconData.hIcon =
        static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kTrayIconResource), IMAGE_ICON,
                                      GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    CopyField(m_TrayIconData.szTip, tip);
    m_TrayIconData.uTimeout = kRecordTimeout;
    m_Notify(NIM_ADD, &m_TrayIconData);
    m_bAdded = true;
    m_uTaskbarCreatedMessage = RegisterWindowMessageA("TaskbarCreated");
}

void CTrayIcon::Refresh()
{
    if (!m_Notify(NIM_MODIFY, &m_TrayIconData))
        m_Notify(NIM_ADD, &m_TrayIconData);
}

void CTrayIcon::Remove()
{
    if (!m_bAdded)
        return;
    m_Notify(NIM_DELETE, &m_TrayIconData);
    m_bAdded = false;
}

void CTrayIcon::ShowBalloon(const std::string& title, const std::string& text, float seconds)
{
    NOTIFYICONDATAA balloon = m_TrayIconData;
    balloon.uFlags = NIF_INFO;
    balloon.dwInfoFlags = NIIF_INFO;
    balloon.uTimeout = static_cast<UINT>(seconds * 1000.0f);
    CopyField(balloon.szInfoTitle, title);
    CopyField(balloon.szInfo, text);
    m_Notify(NIM_MODIFY, &balloon);
}
