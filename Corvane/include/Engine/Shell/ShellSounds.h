// The shell's sound side: DirectSound and the music player set up once a run from the settings,
// the product's sounds made and kept in one list, the 3-D listener moved with the current camera
// every frame, the wallpaper's "Enable sounds" and "Enable music" toggles with what a stop or a
// pause muted, and all of it deleted at the end.
//   sounds.SetUp(window, scene);          // each half once a run
//   SoundObject* splash = sounds.CreateSound(0, "splash.ogg", true, false);
//   sounds.Update(scene);                 // every frame while sound is ready
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CMusicPlayer;
class CShellSettings;
class Scene;
class SoundObject;

class CShellSounds
{
public:
    explicit CShellSounds(CShellSettings& settings);
    ~CShellSounds();
    CShellSounds(const CShellSounds&) = delete;
    CShellSounds& operator=(const CShellSounds&) = delete;

    // The halves not yet set up this run: DirectSound for the window (its distance unit from the
    // scene's metre marks), then the music player, which exists in every case afterwards. A half
    // whose device fails warns and switches its setting off for the run.
    void SetUp(HWND window, const Scene* scene);
    bool IsSetUpPending() const { return m_bSoundSetupPending || m_bMusicSetupPending; }
    bool IsSoundReady() const { return m_bSoundReady; }
    bool IsMusicReady() const { return m_bMusicReady; }
    CMusicPlayer* MusicPlayer() const { return m_pMusicPlayer.get(); }
    // What makes the music player at the set-up: the real player unless a test gives its own.
    void SetMusicPlayerFactory(std::function<std::unique_ptr<CMusicPlayer>()> factory)
    {
        m_MusicPlayerFactory = std::move(factory);
    }

    // A sound of the product, kept in the list until DeleteAll; never null: a sound that could not
    // be made stays in the list and plays nothing. It is read from the program's RCDATA resource
    // (by number, by name when the number is 0), from a file of the name only when no such
    // resource exists. name may be null.
    SoundObject* CreateSound(uint16_t resourceId, const char* name, bool is3D, bool frequencyControl);
    SoundObject* CreateSound(const std::string& name, bool is3D, bool frequencyControl);
    const std::vector<std::unique_ptr<SoundObject>>& GetSounds() const { return m_Sounds; }
    // Every live sound's step, then the 3-D listener placed at the scene's current camera.
    void Update(const Scene* scene);
    // Stops and deletes the sounds, then the music player.
    void DeleteAll();
    void StopMusic();

    // Every listed sound at percent of its setting; only3D: only the sounds with 3-D control.
    void SetVolume(int percent, bool only3D);
    // Silences sounds and music, or gives them their volumes back.
    void Silence(bool silence);
    // The M key: sounds and music.
    void ToggleMute();

    // Whether sounds, respectively music, are wanted in the wallpaper. They create no settings
    // entry, so that the tray menu's thread may call them.
    bool GetSoundsInWallpaper() const;
    bool GetMusicInWallpaper() const;
    // The tray's toggles: flip the setting, mute or unmute at once while the output runs (else
    // leave it to the next start or resume) and write it to the product key. Main thread.
    void ToggleSoundsInWallpaper(bool outputRunning);
    void ToggleMusicInWallpaper(bool outputRunning);
    // The wallpaper starts with sounds and music muted unless the user wants them there.
    void MuteUnwantedInWallpaper();
    // A stop or a pause mutes what is wanted in the wallpaper; the start or the resume brings back
    // exactly what it muted.
    void MuteForWallpaperPause();
    void UnmuteAfterWallpaperPause();
    bool IsSoundsMutedByShell() const { return m_bSoundsMutedByShell; }
    bool IsMusicMutedByShell() const { return m_bMusicMutedByShell; }

private:
    void SetUpSoundDevice(HWND window, const Scene* scene);
    void SetUpMusicPlayer(HWND window);
    int FlipWallpaperSetting(const char* name);
    void WriteWallpaperSetting(const char* name, int value);

    CShellSettings& m_Settings;
    std::function<std::unique_ptr<CMusicPlayer>()> m_MusicPlayerFactory;
    std::unique_ptr<CMusicPlayer> m_pMusicPlayer;
    std::vector<std::unique_ptr<SoundObject>> m_Sounds;
    bool m_bSoundReady = false;
    bool m_bMusicReady = false;
    bool m_bSoundSetupPending = true;
    bool m_bMusicSetupPending = true;
    bool m_bSoundsMutedByShell = false;
    bool m_bMusicMutedByShell = false;
};
