// The programs the animated wallpaper starts: itself at logon (the autorun value), itself again
// (the restart) and the settings program with its settings switch.
#include "Engine/Shell/ScreensaverApp.h"

#include "Engine/Shell/SettingsProgram.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/Registry.h"
#include "Engine/Utils/SystemHelpers.h"
#include "ProcessStart.h"

#include <cstring>

namespace
{
constexpr char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kAutorunValue[] = "BrightmoorAnimatedWallpaper";
constexpr char kWallpaperSwitch[] = "/w";
constexpr char kSettingsSwitch[] = "/c";
}  // namespace

// The quoted path, so that a blank in it does not split the program's name.
std::string CScreensaverApp::BuildAutorunCommand() const
{
    return "\"" + GetModulePath() + "\" " + kWallpaperSwitch;
}

// An unreadable value leaves the choice as it was; an empty one (what "off" writes) is off.
void CScreensaverApp::ReadAutorunValue()
{
    std::string value;
    if (FAILED(RegistryReadString(HKEY_CURRENT_USER, kRunKey, kAutorunValue, value, RegistryView::Force64)))
        return;
    m_bRunAtStartup = !value.empty() && _stricmp(value.c_str(), BuildAutorunCommand().c_str()) == 0;
}

// "Off" empties the value rather than deleting it. The mark stays for the callers to clear.
void CScreensaverApp::WriteAutorunValue()
{
    if (!m_bRunAtStartupChanged)
        return;
    const std::string text = m_bRunAtStartup ? BuildAutorunCommand() : std::string();
    if (FAILED(RegistryWriteString(HKEY_CURRENT_USER, kRunKey, kAutorunValue, text, RegistryView::Force64)))
        LogPrint(GlobalLog, "Failed to write the autorun value %s\n", kAutorunValue);
}

void CScreensaverApp::ToggleRunAtStartup()
{
    m_bRunAtStartup = !m_bRunAtStartup;
    m_bRunAtStartupChanged = true;
    WriteAutorunValue();
}

// "/w /a": the wallpaper asks to be started at logon from now on.
void CScreensaverApp::WriteAutorunOfSwitch()
{
    if (!IsWallpaperMode() || !m_bAutorunSwitch)
        return;
    m_bRunAtStartup = true;
    m_bRunAtStartupChanged = true;
    WriteAutorunValue();
    m_bRunAtStartup = false;
    m_bRunAtStartupChanged = false;
}

// A new process of the program takes over: it finds this one's mutex and asks it to close. When
// it cannot be started the shell is asked to open the program with the wallpaper switch.
void CScreensaverApp::RestartWallpaper()
{
    const std::string command = BuildAutorunCommand();
    LogPrint(GlobalLog, "Restarting %s ... ", command.c_str());
    if (!StartProcessAndLog(m_System, command, 0))
        m_System.OpenProgram(GetModulePath(), kWallpaperSwitch);
    GlobalLog.Close();
    CloseRenderer();
}

// The path is quoted: it has blanks, and unquoted a program planted at its first blank would run.
void CScreensaverApp::StartSettingsProgram()
{
    const std::string command = "\"" + FindSettingsProgram(m_strFullProductName) + "\" " + kSettingsSwitch;
    LogPrint(GlobalLog, "Opening settings window: %s ... ", command.c_str());
    StartProcessAndLog(m_System, command, 0);
}
