// The desktop picture watch: a registry change notification on the desktop's key.
#include "Engine/Shell/DesktopWallpaperWatch.h"

#include "Engine/Utils/Registry.h"

namespace
{
constexpr char kDesktopKey[] = "Control Panel\\Desktop";
constexpr char kWallpaperValue[] = "WallPaper";

// What the read leaves: a failed read keeps the text it had.
void ReadWallpaperText(std::string& text)
{
    RegistryReadString(HKEY_CURRENT_USER, kDesktopKey, kWallpaperValue, text, RegistryView::Own);
}
}  // namespace

CDesktopWallpaperWatch::~CDesktopWallpaperWatch()
{
    Stop();
}

void CDesktopWallpaperWatch::Start()
{
    // Stopping first lets Start be called again without leaking the event or the key.
    Stop();
    ReadWallpaperText(m_strDesktopWallpaperValue);
    // The event resets itself, so the zero-timeout wait in HasChanged consumes a signal.
    m_hDesktopKeyEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    // If the key cannot be opened, Arm does nothing and HasChanged reports no change.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, KEY_NOTIFY, &m_hDesktopKey) != ERROR_SUCCESS)
        m_hDesktopKey = nullptr;
    Arm();
}

void CDesktopWallpaperWatch::Arm()
{
    // The notification fires once, asynchronously, when a value of the key itself is set, so it
    // must be armed again after each signal.
    if (m_hDesktopKey && m_hDesktopKeyEvent)
        RegNotifyChangeKeyValue(m_hDesktopKey, FALSE, REG_NOTIFY_CHANGE_LAST_SET, m_hDesktopKeyEvent, TRUE);
}

bool CDesktopWallpaperWatch::HasChanged()
{
    if (!m_hDesktopKeyEvent || WaitForSingleObject(m_hDesktopKeyEvent, 0) != WAIT_OBJECT_0)
        return false;
    // Armed before the read so a later write raises the next signal; any value of the key signals,
    // but only a different picture text counts.
    Arm();
    const std::string previous = m_strDesktopWallpaperValue;
    ReadWallpaperText(m_strDesktopWallpaperValue);
    return m_strDesktopWallpaperValue != previous;
}

void CDesktopWallpaperWatch::Stop()
{
    if (m_hDesktopKeyEvent)
        CloseHandle(m_hDesktopKeyEvent);
    if (m_hDesktopKey)
        RegCloseKey(m_hDesktopKey);
    m_hDesktopKeyEvent = nullptr;
    m_hDesktopKey = nullptr;
}
