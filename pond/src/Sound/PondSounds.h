// The pond's sounds and music: the sound effects (the ambient water loop, the dragonfly wings placed
// in 3-D, the fish splashes, the water drops) made once sound is set up, the built-in music or the
// user's playlist once music is, and once a frame the sounds' and the music's share of the start-up
// fade, the ambient loop and the music started on the first frame that can, whenever it comes, and
// the music player's step. The application makes one with the shell's parts and forwards to it:
//   CPondSounds sounds(shellSounds, settings, tuning);
//   sounds.Create();                      // after each set-up of the shell's sound and music
//   sounds.Update(startFade.Step(time));  // once a frame
// The sounds are the shell's (it keeps and deletes them); the component and its selectors only
// point at them. The shell's parts are borrowed and must outlive the component.
#pragma once

#include "Sound/StartFade.h"

#include "Engine/Utils/LeastUsedRandomSelector.h"

#include <optional>
#include <vector>

class CMusicPlayer;
class CShellSettings;
class CShellSounds;
class SoundObject;
class TuningControl;

class CPondSounds
{
public:
    CPondSounds(CShellSounds& sounds, CShellSettings& settings, TuningControl& tuning);
    CPondSounds(const CPondSounds&) = delete;
    CPondSounds& operator=(const CPondSounds&) = delete;

    // The sound effects once sound is ready, the music's tracks once the player has none.
    void Create();
    // One frame: while the start-up fade runs (start), the sounds at its part of their volume and the
    // music at its brightness of the music setting; then the ambient loop and the music started
    // once, the music silent when it starts before the fade's last frame; then the player's step.
    void Update(const std::optional<SStartFadeLevels>& start);

    // In their table order; empty before Create or without sound.
    const CLeastUsedRandomSelector<SoundObject*>& WingSounds() const { return m_WingSounds; }
    // The splashes are handed out by the fish's waves, which borrow the selector.
    CLeastUsedRandomSelector<SoundObject*>& SplashSelector() { return m_SplashSounds; }
    const std::vector<SoundObject*>& WaterDropSounds() const { return m_WaterDropSounds; }

private:
    void CreateSoundEffects();
    void AddMusicTracks(CMusicPlayer& player);
    void StartAndFadeMusic(CMusicPlayer& player, const std::optional<SStartFadeLevels>& start);

    CShellSounds& m_Sounds;
    CShellSettings& m_Settings;
    TuningControl& m_Tuning;
    SoundObject* m_pAmbientSound = nullptr;
    CLeastUsedRandomSelector<SoundObject*> m_WingSounds;
    CLeastUsedRandomSelector<SoundObject*> m_SplashSounds;
    std::vector<SoundObject*> m_WaterDropSounds;
    bool m_bAmbientStarted = false;
    bool m_bMusicStarted = false;
};
