// The shell's sound side: DirectSound and the music player set up once a run from the settings,
// the product's sounds made and kept in one list, the 3-D listener moved with the current camera
// every frame, and all of it deleted at the end.
#include "Engine/Shell/ShellSounds.h"

#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Shell/ShellSettings.h"

#include "Engine/Scene/Camera/Camera.h"
#include "Engine/Sound/DirectSound.h"
#include "Engine/Sound/MusicPlayer.h"
#include "Engine/Sound/SoundObject.h"
#include "Engine/Utils/Log.h"
#include "Engine/Utils/Registry.h"

#include <d3dx9math.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr char kSoundsUnit[] = "Corvane\\src\\Shell\\ScreensaverSounds";

// The fixed numbers of this unit's internal-error lines: a line keeps meaning the same check in
// every log.
enum ESoundsErrorLine : unsigned
{
    kLineDistanceFactor = 133,
    kLineCreateSound = 178,
    kLineSoundVolume = 182,
};

void LogSoundsError(ESoundsErrorLine line)
{
    LogInternalError(kSoundsUnit, line);
}

// The two scene objects that lie one metre apart and so give the scene's length unit.
constexpr char kFirstMetreMark[] = "Dummy_meter01";
constexpr char kSecondMetreMark[] = "Dummy_meter02";

// A name ending in exactly ".wav" or ".WAV" (after at least one character) is RIFF/WAVE; every
// other sound is Ogg Vorbis.
int SoundKindOfName(const char* name)
{
    constexpr size_t kExtensionLength = 4;
    const size_t length = std::strlen(name);
    if (length <= kExtensionLength)
        return SoundObject::kOggVorbis;
    const char* const extension = name + length - kExtensionLength;
    if (std::strcmp(extension, ".wav") == 0 || std::strcmp(extension, ".WAV") == 0)
        return SoundObject::kWave;
    return SoundObject::kOggVorbis;
}

// A first play that nobody hears, so that the first audible sound starts without the device's
// start-up delay. A sound without a buffer neither plays nor stops.
void PrimeSound(SoundObject& sound)
{
    const uint32_t volume = sound.GetVolume();
    sound.SetVolume(0);
    sound.PlayBuffer(false);
    sound.StopBuffer();
    sound.SetVolume(volume);
}

void SetDistanceFactorFromScene(const Scene* scene);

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

CShellSounds::CShellSounds(CShellSettings& settings) : m_Settings(settings) {}

// Whatever a failed start left goes here.
CShellSounds::~CShellSounds()
{
    m_pMusicPlayer.reset();
    m_Sounds.clear();
}

void CShellSounds::SetUp(HWND window, const Scene* scene)
{
    if (m_bSoundSetupPending)
        SetUpSoundDevice(window, scene);
    if (m_bMusicSetupPending)
        SetUpMusicPlayer(window);
}

void CShellSounds::SetUpSoundDevice(HWND window, const Scene* scene)
{
    m_bSoundSetupPending = false;
    if (m_Settings.GetInt("DisableSound") != 0)
        return;
    if (InitDirectSound(window) >= 0)
    {
        m_bSoundReady = true;
        SetDistanceFactorFromScene(scene);
        return;
    }
    // Sound was wanted but there is no device: the rest of the run goes without sound effects.
    LogPrint(GlobalLog, "Warning: DirectSound init failed!\n");
    m_Settings.Values().Get("DisableSound") = NodeValue(1);
}

// The music player exists in every case, so that the hot keys and the tray may always ask it.
void CShellSounds::SetUpMusicPlayer(HWND window)
{
    m_bMusicSetupPending = false;
    m_pMusicPlayer = m_MusicPlayerFactory ? m_MusicPlayerFactory() : std::make_unique<CMusicPlayer>();
    if (m_Settings.GetInt("DisableMusic") != 0)
        return;
    if (m_bSoundReady || InitDirectSound(window) >= 0)
    {
        m_bMusicReady = true;
        return;
    }
    LogPrint(GlobalLog, "Warning: DirectSound init failed!\n");
    m_Settings.Values().Get("DisableMusic") = NodeValue(1);
}

namespace
{
// DirectSound counts in metres; the scene's unit is whatever one metre between its two marks is.
// Marks at one place give no unit: DirectSound's default stays.
void SetDistanceFactorFromScene(const Scene* scene)
{
    if (!scene)
        return;
    const Object* const first = scene->FindObject(kFirstMetreMark, Object::kObject);
    const Object* const second = scene->FindObject(kSecondMetreMark, Object::kObject);
    if (!first || !second)
        return;
    const D3DXVECTOR3 apart = D3DXVECTOR3(first->GetWorldPosition()) - D3DXVECTOR3(second->GetWorldPosition());
    const float distance = D3DXVec3Length(&apart);
    if (!(distance > 0.0f) || !std::isfinite(distance))
    {
        LogPrint(GlobalLog, "Warning: %s and %s do not mark a distance (%f), the sound distance factor stays\n",
                 kFirstMetreMark, kSecondMetreMark, distance);
        return;
    }
    const float factor = 1.0f / distance;
    if (SetDistanceFactor(factor) < 0)
    {
        LogSoundsError(kLineDistanceFactor);
        return;
    }
    LogPrint(GlobalLog, " SetDistanceFactor: %f\n", factor);
}
}  // namespace

SoundObject* CShellSounds::CreateSound(uint16_t resourceId, const char* name, bool is3D, bool frequencyControl)
{
    auto sound = std::make_unique<SoundObject>();
    if (m_bSoundReady)
    {
        int kind = SoundObject::kOggVorbis;
        if (name)
        {
            LogPrint(GlobalLog, "Loading sound %s\n", name);
            kind = SoundKindOfName(name);
        }
        if (sound->Create(resourceId, name ? name : "", kind, is3D, frequencyControl) < 0)
            LogSoundsError(kLineCreateSound);
        else if (sound->SetVolume(static_cast<uint32_t>(std::max(0, m_Settings.GetInt("SoundsVolumePercentage")))) < 0)
            LogSoundsError(kLineSoundVolume);
    }
    if (m_Sounds.empty())
        PrimeSound(*sound);
    m_Sounds.push_back(std::move(sound));
    return m_Sounds.back().get();
}

SoundObject* CShellSounds::CreateSound(const std::string& name, bool is3D, bool frequencyControl)
{
    return CreateSound(0, name.c_str(), is3D, frequencyControl);
}

void CShellSounds::DeleteAll()
{
    for (const std::unique_ptr<SoundObject>& sound : m_Sounds)
        sound->StopBuffer();
    m_Sounds.clear();
    m_pMusicPlayer.reset();
}

// The listener stands where the current camera is and looks where it looks; without a camera it
// keeps its last place.
void CShellSounds::Update(const Scene* scene)
{
    SoundObject::UpdateAll();
    Camera* const camera = scene ? scene->GetCurrentCamera() : nullptr;
    if (!camera)
        return;
    const float* const position = camera->GetWorldPosition();
    const float listenerPosition[3] = {position[0], position[1], position[2]};
    const float velocity[3] = {0.0f, 0.0f, 0.0f};
    camera->UpdateViewMatrix();
    const D3DXMATRIX& view = camera->GetViewMatrix();
    const float front[3] = {view._13, view._23, view._33};
    const D3DXVECTOR3 up = camera->GetUpVector();
    const float top[3] = {up.x, up.y, up.z};
    SetListenerParameters(listenerPosition, velocity, front, top, 0.0f);
}

void CShellSounds::StopMusic()
{
    if (m_pMusicPlayer)
        m_pMusicPlayer->Stop(false);
}

void CShellSounds::SetVolume(int percent, bool only3D)
{
    for (const std::unique_ptr<SoundObject>& sound : m_Sounds)
    {
        if (only3D && !sound->Is3D())
            continue;
        const float volume = static_cast<float>(percent) / 100.0f * static_cast<float>(m_Settings.GetInt("SoundsVolumePercentage"));
        sound->SetVolume(static_cast<uint32_t>(std::max(0, static_cast<int>(volume))));
    }
}

void CShellSounds::Silence(bool silence)
{
    SetVolume(silence ? 0 : 100, false);
    if (m_pMusicPlayer)
    {
        const int volume = silence ? 0 : std::max(0, m_Settings.GetInt("MusicVolumePercentage"));
        m_pMusicPlayer->SetVolume(static_cast<uint32_t>(volume));
    }
}

void CShellSounds::ToggleMute()
{
    SoundObject::ToggleMuteAll();
    if (m_pMusicPlayer)
        m_pMusicPlayer->ToggleMute();
}

bool CShellSounds::GetSoundsInWallpaper() const
{
    return IsSettingOn(m_Settings.Values(), kSoundsInWallpaper);
}

bool CShellSounds::GetMusicInWallpaper() const
{
    return IsSettingOn(m_Settings.Values(), kMusicInWallpaper);
}

void CShellSounds::MuteUnwantedInWallpaper()
{
    if (m_bSoundReady && !GetSoundsInWallpaper())
        SoundObject::ToggleMuteAll();
    if (m_bMusicReady && m_pMusicPlayer && !GetMusicInWallpaper())
        m_pMusicPlayer->ToggleMute();
}

// While the output is stopped or paused the sounds stay muted; the record of what the shell muted
// then says whether the next start or resume unmutes them.
void CShellSounds::ToggleSoundsInWallpaper(bool outputRunning)
{
    const int value = FlipWallpaperSetting(kSoundsInWallpaper);
    if (outputRunning)
        SoundObject::ToggleMuteAll();
    else
        m_bSoundsMutedByShell = value != 0;
    WriteWallpaperSetting(kSoundsInWallpaper, value);
}

// Without a music player there is nothing to switch: the setting stays as it is.
void CShellSounds::ToggleMusicInWallpaper(bool outputRunning)
{
    if (!m_pMusicPlayer)
        return;
    const int value = FlipWallpaperSetting(kMusicInWallpaper);
    if (outputRunning)
        m_pMusicPlayer->ToggleMute();
    else
        m_bMusicMutedByShell = value != 0;
    WriteWallpaperSetting(kMusicInWallpaper, value);
}

int CShellSounds::FlipWallpaperSetting(const char* name)
{
    const int value = m_Settings.GetInt(name) > 0 ? 0 : 1;
    m_Settings.Values().Get(name) = NodeValue(value);
    return value;
}

void CShellSounds::WriteWallpaperSetting(const char* name, int value)
{
    RegistryWriteString(HKEY_LOCAL_MACHINE, m_Settings.GetProductKey(), name, FormatNodeValueText(NodeValue(value)),
                        RegistryView::Force64);
}

void CShellSounds::MuteForWallpaperPause()
{
    if (m_bSoundReady && GetSoundsInWallpaper())
    {
        SoundObject::ToggleMuteAll();
        m_bSoundsMutedByShell = true;
    }
    if (m_pMusicPlayer && GetMusicInWallpaper())
    {
        m_pMusicPlayer->ToggleMute();
        m_bMusicMutedByShell = true;
    }
}

void CShellSounds::UnmuteAfterWallpaperPause()
{
    if (m_bSoundReady && GetSoundsInWallpaper() && m_bSoundsMutedByShell)
    {
        SoundObject::ToggleMuteAll();
        m_bSoundsMutedByShell = false;
    }
    if (m_pMusicPlayer && GetMusicInWallpaper() && m_bMusicMutedByShell)
    {
        m_pMusicPlayer->ToggleMute();
        m_bMusicMutedByShell = false;
    }
}
