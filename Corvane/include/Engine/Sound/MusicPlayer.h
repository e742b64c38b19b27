// The background music: a playlist of tracks played one after the other (or one track looped),
// with optional fade-in and fade-out, a volume in percent and a mute switch. Every request becomes
// a sequence of commands in a queue that Update, called once a frame, works off: it waits where a
// command has to wait (a fade, the end of a track, the point where the fade-out must begin) and
// moves the fades on the global game clock.
//   CMusicPlayer player;
//   player.AddTrack({"music01.ogg", 203, MusicTrackDesc::kOggStream, 0, 100});
//   player.GetFirstTrack()->SetVolumeRange(0, 20);
//   player.Play(true, false);
//   player.Update();   // once a frame
// A track plays through the outside audio library when the library is present in the program's
// folder and opens it, else through the back-end of its kind. Adding a track opens nothing: the
// track is opened when its play command comes and closed when it stops or another starts, so a
// playlist of any length holds one track's file, decoder and threads. A track that does not open
// is skipped with one log line that says why, and at its later turns without one. Main thread only.
#pragma once

#include "Engine/Sound/MusicCommandQueue.h"
#include "Engine/Sound/MusicTrack.h"
#include "Engine/Utils/LocalTimer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CBassLibrary;

// The kind a playlist file plays as: an Ogg stream when its path ends in exactly "ogg", else
// DirectShow.
int32_t MusicKindOfPath(const std::string& path);

class CMusicPlayer
{
public:
    // Command codes of the queue (3 is not used).
    enum ECommand : int32_t
    {
        kStop = 0,
        kPlayOnce = 1,
        kPlayLooped = 2,
        kSilentVolume = 4,
        kFullVolume = 5,
        kFadeOut = 6,
        kFadeIn = 7,
        kNext = 8,
        kWaitForEnd = 9,
        kWaitForFadeOutPoint = 10,
        kIdle = 11,
    };

    // Loads the outside audio library when it is present.
    CMusicPlayer();
    CMusicPlayer(const CMusicPlayer&) = delete;
    CMusicPlayer& operator=(const CMusicPlayer&) = delete;
    // Stops the music without fading and releases every track.
    virtual ~CMusicPlayer();

    // Appends the track, silent, to be opened at its turn; true.
    bool AddTrack(MusicTrackDesc desc);
    // Appends a track the caller made (with its back-end); it starts silent.
    bool AddTrack(std::unique_ptr<CMusicTrack> track, uint32_t minVolume, uint32_t maxVolume);
    // Adds every existing file the list names; false when it named none.
    bool AddPlaylistFile(const std::string& listPath, uint32_t minVolume, uint32_t maxVolume);

    void Play(bool looped, bool fade);
    // Stops the playing track, fading it out first when asked.
    void Stop(bool fade);
    // Moves on to the next track of the playlist (the first after the last).
    void Next(bool looped, bool fade);
    void StopNow();
    // Works the queue; once a frame.
    void Update();

    // The full volume, applied to the playing track at once.
    void SetVolume(uint32_t percent);
    uint32_t GetVolume() const { return m_uFullVolume; }
    void SetFadeInTime(float seconds) { m_fFadeInTime = seconds; }
    void SetFadeOutTime(float seconds) { m_fFadeOutTime = seconds; }
    void ToggleMute();

    size_t GetTrackCount() const { return m_Tracks.size(); }
    CMusicTrack* GetFirstTrack() const { return m_Tracks.empty() ? nullptr : m_Tracks.front().get(); }
    CMusicTrack* GetTrack(size_t index) const { return m_Tracks.at(index).get(); }
    bool IsLibraryUsable() const;

    // What the player works or waits in: a command code, 11 when idle, 0 before the first request.
    int32_t GetState() const { return m_iState; }
    int32_t GetCurrentIndex() const { return m_iCurrentIndex; }
    int32_t GetPlayingIndex() const { return m_iPlayingIndex; }
    const CMusicCommandQueue& GetQueue() const { return m_Queue; }

protected:
    // Gives the track the back-end that plays the description: a stream of the outside audio
    // library when it is usable, else the back-end of the track's kind; false, with the reason in a
    // few words, when none opens it. Test players play their tracks on scripted back-ends instead.
    virtual bool OpenTrack(const MusicTrackDesc& desc, CMusicTrack& track, std::string& failure);

private:
    // True with the stream set; false with a failure when the kind's back-end must not be tried.
    bool AddLibraryStream(const MusicTrackDesc& desc, CMusicTrack& track, std::string& failure);
    bool AddKindBackEnd(const MusicTrackDesc& desc, CMusicTrack& track, std::string& failure);
    // The track at the index with its back-end for its turn; false when it cannot play.
    bool OpenForTurn(int32_t index);
    void PostPlay();
    void Work(int32_t code);
    void UpdateWait();
    void StartPlayingTrack(bool looped);
    CMusicTrack* GetPlayingTrack() const;
    bool PlayingTrackPlays() const;
    // A stop has something to stop: the player waits on a playing track, or one plays.
    bool CanStop() const;
    void SetPlayingVolume(uint32_t percent);

    std::unique_ptr<CBassLibrary> m_pLibrary;
    CMusicCommandQueue m_Queue;
    int32_t m_iState = 0;
    std::vector<std::unique_ptr<CMusicTrack>> m_Tracks;
    int32_t m_iCurrentIndex = -1;
    int32_t m_iPlayingIndex = -1;
    bool m_bLooped = false;
    bool m_bFade = false;
    CAdjustableLocalTimer m_FadeInClock;
    CAdjustableLocalTimer m_FadeOutClock;
    float m_fFadeInTime = 1.0f;
    float m_fFadeOutTime = 2.0f;
    uint32_t m_uFullVolume = 100;
    uint32_t m_uSilentVolume = 0;
};
