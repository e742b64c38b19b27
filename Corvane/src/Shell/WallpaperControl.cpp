// The wallpaper's controls that need nothing of the application: the autorun value, the watch's
// and the pause check's pace, and what the end of the run leaves behind.
#include "Engine/Shell/WallpaperControl.h"

#include "Engine/Utils/Log.h"
#include "Engine/Utils/Registry.h"
#include "Engine/Utils/SystemHelpers.h"

namespace
{
constexpr char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr DWORD kWallpaperCheckMilliseconds = 1000;
}  // namespace

CWallpaperControl::CWallpaperControl(std::string autorunValue) : m_strAutorunValue(std::move(autorunValue)) {}

// The quoted path, so that a blank in it does not split the program's name.
std::string CWallpaperControl::BuildAutorunCommand() const
{
    return "\"" + GetModulePath() + "\" " + kWallpaperSwitch;
}

// An unreadable value leaves the choice as it was; an empty one (what "off" writes) is off.
void CWallpaperControl::ReadAutorunValue()
{
    std::string value;
    if (FAILED(RegistryReadString(HKEY_CURRENT_USER, kRunKey, m_strAutorunValue, value, RegistryView::Force64)))
        return;
    m_bRunAtStartup = !value.empty() && _stricmp(value.c_str(), BuildAutorunCommand().c_str()) == 0;
}

// "Off" empties the value rather than deleting it. The mark stays for the callers to clear.
void CWallpaperControl::WriteAutorunValue()
{
    if (!m_bRunAtStartupChanged)
        return;
    const std::string text = m_bRunAtStartup ? BuildAutorunCommand() : std::string();
    if (FAILED(RegistryWriteString(HKEY_CURRENT_USER, kRunKey, m_strAutorunValue, text, RegistryView::Force64)))
        LogPrint(GlobalLog, "Failed to write the autorun value %s\n", m_strAutorunValue.c_str());
}

void CWallpaperControl::ToggleRunAtStartup()
{
    m_bRunAtStartup = !m_bRunAtStartup;
    m_bRunAtStartupChanged = true;
    WriteAutorunValue();
}

void CWallpaperControl::WriteAutorunOfSwitch()
{
    m_bRunAtStartup = true;
    m_bRunAtStartupChanged = true;
    WriteAutorunValue();
    m_bRunAtStartup = false;
    m_bRunAtStartupChanged = false;
}

void CWallpaperControl::Finish()
{
    WriteAutorunValue();
    m_TrayIcon.Remove();
    m_DesktopWatch.Stop();
}

bool CWallpaperControl::IsPauseCheckDue(DWORD now)
{
    if (!m_bCheckStarted)
    {
        m_bCheckStarted = true;
        m_dwLastCheck = now;
    }
    if (now - m_dwLastCheck <= kWallpaperCheckMilliseconds)
        return false;
    m_dwLastCheck = now;
    return true;
}
