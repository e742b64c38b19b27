/*
 * Makes the pond's sound effects and music tracks through the shell's sound parts and drives them
 * each frame. Create builds the effects only while no ambient sound exists, and fills the player
 * only while it has no tracks, so it can run again after every shell set-up. Update applies the
 * start-up fade's levels, starts the ambient loop and the music on the first frame where each is
 * ready, and steps the player; the two started flags keep each start to once.
 */
#include "Sound/PondSounds.h"

#include "Engine/Shell/ShellSettings.h"
#include "Engine/Shell/ShellSounds.h"
#include "Engine/Sound/MusicPlayer.h"
#include "Engine/Sound/SoundObject.h"
#include "Engine/Tuning/TuningControl.h"
#include "Engine/Utils/FileList.h"
#include "Engine/Utils/Registry.h"

#include <d3dx9math.h>

#include <algorithm>

namespace
{
// A sound's file name, its resource number and whether it is placed in 3-D.
struct SPondSound
{
    const char* name;
    uint16_t resourceId;
    bool is3D;
};

// In the order they are made.
constexpr SPondSound kAmbientSound = {"ambient01.ogg", 202, false};
constexpr SPondSound kDragonflySounds[] = {
    {"dragonfly01.ogg", 200, true},
    {"dragonfly02.ogg", 201, true},
};
constexpr SPondSound kSplashSounds[] = {
    {"splash_1_01.ogg", 204, false},
    {"splash_2_01.ogg", 205, false},
    {"splash_3_01.ogg", 206, false},
    {"splash_4_01.ogg", 207, false},
};
constexpr SPondSound kWaterDropSounds[] = {
    {"water_drop_1_01.ogg", 208, false},
    {"water_drop_2_01.ogg", 209, false},
    {"water_drop_3_01.ogg", 210, false},
    {"water_drop_4_01.ogg", 211, false},
};

// Used when the tuning has no "DragonFlySoundMinDist" value.
constexpr float kDragonflyDefaultMinDistance = 1000.0f;
constexpr float kDragonflyMaxDistance = 100000.0f;

constexpr char kBuiltInMusicName[] = "music01.ogg";
constexpr uint16_t kBuiltInMusicResource = 203;
// The built-in music plays at a fifth of the player's volume.
constexpr uint32_t kBuiltInMusicMaxVolume = 20;
constexpr uint32_t kFullVolume = 100;
}  // namespace

CPondSounds::CPondSounds(CShellSounds& sounds, CShellSettings& settings, TuningControl& tuning)
    : m_Sounds(sounds), m_Settings(settings), m_Tuning(tuning)
{
}

void CPondSounds::Create()
{
    // A null ambient pointer means no effects were made yet, so a repeated Create adds no
    // duplicates.
    if (m_Sounds.IsSoundReady() && !m_pAmbientSound)
        CreateSoundEffects();
    CMusicPlayer* const player = m_Sounds.MusicPlayer();
    // Tracks go only into an empty player, so repeated Create calls leave a single track list.
    if (m_Sounds.IsMusicReady() && player && player->GetTrackCount() == 0)
        AddMusicTracks(*player);
}

void CPondSounds::CreateSoundEffects()
{
    const auto create = [this](const SPondSound& sound) {
        return m_Sounds.CreateSound(sound.resourceId, sound.name, sound.is3D, false);
    };
    m_pAmbientSound = create(kAmbientSound);
    // Read once here and handed as a number to each wing sound.
    const float minDistance = *m_Tuning.GetValuePointerWithDefault("DragonFlySoundMinDist", kDragonflyDefaultMinDistance);
    const D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
    for (const SPondSound& sound : kDragonflySounds)
        m_WingSounds.AddItem(create(sound));
    for (SoundObject* const wings : m_WingSounds.GetItems())
        wings->SetObjectProperties(minDistance, origin, origin, kDragonflyMaxDistance);
    for (const SPondSound& sound : kSplashSounds)
        m_SplashSounds.AddItem(create(sound));
    for (const SPondSound& sound : kWaterDropSounds)
        m_WaterDropSounds.push_back(create(sound));
}

// The built-in track, or every existing file of the user's playlist: Ogg files as streams, the
// rest through the system's media playback.
void CPondSounds::AddMusicTracks(CMusicPlayer& player)
{
    if (m_Settings.GetInt("UsePlaylist") == 0)
    {
        player.AddTrack({kBuiltInMusicName, kBuiltInMusicResource, MusicTrackDesc::kOggStream, 0, kFullVolume});
        // Setting this track to 100 gives it a volume of 20.
        if (CMusicTrack* const track = player.GetFirstTrack())
            track->SetVolumeRange(0, kBuiltInMusicMaxVolume);
        return;
    }
    std::string playlist;
    // The playlist text is read from the 64-bit registry view under the product's key.
    RegistryReadString(HKEY_LOCAL_MACHINE, m_Settings.GetProductKey(), "PlayList", playlist, RegistryView::Force64);
    StringVector files;
    ParseFileList(files, "", playlist);
    for (const std::string& path : files)
        player.AddTrack({path, 0, MusicKindOfPath(path), 0, kFullVolume});
}

void CPondSounds::Update(const std::optional<SStartFadeLevels>& start)
{
    if (start && m_Sounds.IsSoundReady())
        m_Sounds.SetVolume(static_cast<int>(start->part * 100.0f), false);
    // A slow start must not leave the pond silent.
    if (m_Sounds.IsSoundReady() && !m_bAmbientStarted && m_pAmbientSound)
    {
        // The flag is set here so later frames never restart the loop.
        m_bAmbientStarted = true;
        m_pAmbientSound->PlayBuffer(true);
    }
    CMusicPlayer* const player = m_Sounds.MusicPlayer();
    // Without music the sound steps above still run, but the player is neither started nor
    // stepped.
    if (!m_Sounds.IsMusicReady() || !player)
        return;
    StartAndFadeMusic(*player, start);
    player->Update();
}

void CPondSounds::StartAndFadeMusic(CMusicPlayer& player, const std::optional<SStartFadeLevels>& start)
{
    if (start)
    {
        const int volume = m_Settings.GetInt("MusicVolumePercentage");
        // The music setting times the fade's brightness, truncated, e.g. 60 at 0.7 gives 42; a
        // negative result is clamped to 0.
        player.SetVolume(static_cast<uint32_t>(std::max(0, static_cast<int>(volume * start->brightness))));
    }
    if (m_bMusicStarted)
        return;
    m_bMusicStarted = true;
    // A start before the fade's last frame begins at 0, so the following frames raise it rather
    // than it jumping to the setting.
    if (start && start->part < 1.0f)
        player.SetVolume(0);
    // The built-in track plays looped; playlist tracks play once each, one after the other.
    player.Play(m_Settings.GetInt("UsePlaylist") == 0, false);
}
