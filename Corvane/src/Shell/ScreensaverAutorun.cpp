// The programs the animated wallpaper starts: itself at logon (the autorun value), itself again
// (the restart) and the settings program with its settings switch.
#include "Engine/Shell/ScreensaverApp.h"

#include "Engine/Shell/SettingsProgram.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/Registry.h"

#include <algorithm>
#include <cctype>

namespace
{
constexpr char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kAutorunValue[] = "BrightmoorAnimatedWallpaper";
constexpr char kWallpaperSwitch[] = "/w";
constexpr char kSettingsSwitch[] = "/c";

std::string GetProgramPath()
{
    char path[1024] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path) - 1);
    return std::string(path, std::min<DWORD>(length, sizeof(path) - 1));
}

std::string LowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(tolower(c)); });
    return text;
}

// The log line was begun by the caller.
bool StartAndLog(IShellSystem& system, const std::string& commandLine)
{
    DWORD error = 0;
    if (system.StartProcess(commandLine, 0, error))
    {
        LogPrint(GlobalLog, "succeeded\n");
        return true;
    }
    LogPrint(GlobalLog, "failed (%u)\n", static_cast<unsigned>(error));
    return false;
}
}  // namespace

// The quoted path, so that a blank in it does not split the program's name.
std::string CScreensaverApp::BuildAutorunCommand() const
{
    return "\"" + GetProgramPath() + "\" " + kWallpaperSwitch;
}

// An unreadable value leaves the choice as it was; an empty one (what "off" writes) is off.
void CScreensaverApp::ReadAutorunValue()
{
    std::string value;
    if (FAILED(RegistryReadString(HKEY_CURRENT_USER, kRunKey, kAutorunValue, value, RegistryView::Force64)))
        return;
    m_bRunAtStartup = !value.empty() && LowerCase(value) == LowerCase(BuildAutorunCommand());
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
    if (!StartAndLog(m_System, command))
        m_System.OpenProgram(GetProgramPath(), kWallpaperSwitch);
    GlobalLog.Close();
    CloseRenderer();
}

// The path is quoted: it has blanks, and unquoted a program planted at its first blank would run.
void CScreensaverApp::StartSettingsProgram()
{
    const std::string command = "\"" + FindSettingsProgram(m_strFullProductName) + "\" " + kSettingsSwitch;
    LogPrint(GlobalLog, "Opening settings window: %s ... ", command.c_str());
    StartAndLog(m_System, command);
}
