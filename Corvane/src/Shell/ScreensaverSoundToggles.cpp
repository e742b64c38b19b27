// Sounds and music in the animated wallpaper: the tray's "Enable sounds" and "Enable music" flip
// their setting, mute or unmute at once while the output runs, and write the new value to the
// product key straight away.
#include "Engine/Shell/ScreensaverApp.h"

#include "Engine/Sound/MusicPlayer.h"
#include "Engine/Sound/SoundObject.h"
#include "Engine/Utils/Registry.h"

namespace
{
constexpr char kSoundsInWallpaper[] = "SoundsInWallpaper";
constexpr char kMusicInWallpaper[] = "MusicInWallpaper";

// Looks the entry up without making it: the tray menu's thread asks while the main thread may
// change the tree.
bool IsSettingOn(const Node& settings, const char* name)
{
    const auto found = settings.GetEntries().find(name);
    return found != settings.GetEntries().end() && found->second.GetType() == NodeValue::TypeInt &&
           found->second.GetInt() > 0;
}
}  // namespace

bool CScreensaverApp::GetSoundsInWallpaper() const
{
    return IsSettingOn(m_Settings.Values(), kSoundsInWallpaper);
}

bool CScreensaverApp::GetMusicInWallpaper() const
{
    return IsSettingOn(m_Settings.Values(), kMusicInWallpaper);
}

void CScreensaverApp::MuteUnwantedWallpaperSound()
{
    if (m_bSoundReady && !GetSoundsInWallpaper())
        SoundObject::ToggleMuteAll();
    if (m_bMusicReady && m_pMusicPlayer && !GetMusicInWallpaper())
        m_pMusicPlayer->ToggleMute();
}

// While the output is stopped or paused the sounds stay muted; the record of what the shell muted
// then says whether the next start or resume unmutes them.
void CScreensaverApp::ToggleSoundsInWallpaper()
{
    const int value = FlipWallpaperSetting(kSoundsInWallpaper);
    if (IsRenderingActive())
        SoundObject::ToggleMuteAll();
    else
        m_bSoundsMutedByShell = value != 0;
    WriteWallpaperSetting(kSoundsInWallpaper, value);
}

// Without a music player there is nothing to switch: the setting stays as it is.
void CScreensaverApp::ToggleMusicInWallpaper()
{
    if (!m_pMusicPlayer)
        return;
    const int value = FlipWallpaperSetting(kMusicInWallpaper);
    if (IsRenderingActive())
        m_pMusicPlayer->ToggleMute();
    else
        m_bMusicMutedByShell = value != 0;
    WriteWallpaperSetting(kMusicInWallpaper, value);
}

int CScreensaverApp::FlipWallpaperSetting(const char* name)
{
    const int value = m_Settings.GetInt(name) > 0 ? 0 : 1;
    m_Settings.Values().Get(name) = NodeValue(value);
    return value;
}

void CScreensaverApp::WriteWallpaperSetting(const char* name, int value)
{
    RegistryWriteString(HKEY_LOCAL_MACHINE, m_Settings.GetProductKey(), name, FormatNodeValueText(NodeValue(value)),
                        RegistryView::Force64);
}
