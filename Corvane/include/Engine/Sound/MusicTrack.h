// One track of the music player's playlist: a back-end that plays it (a static sound, a DirectShow
// graph, an Ogg stream or a stream of the outside audio library) and a volume range the player's
// percent maps into. The built-in music uses the range [0, 20], so it plays at a fifth of the
// player's volume:
//   track->SetVolumeRange(0, 20);
//   track->SetVolume(100);   // plays at 20 percent
// A track made from its source holds no back-end, file or thread until the player opens it for its
// turn, and lets go of them again when it closes; its volume and mute state wait for the back-end.
// Main thread only; the back-ends run threads of their own.
#pragma once

#include "Engine/Sound/MusicBackEnd.h"
#include "Engine/Sound/MusicTrackDesc.h"

#include <cstdint>
#include <memory>
#include <optional>

class CBassLibrary;
class COggStream;
class DirectShowObject;
class SoundObject;

class CMusicTrack
{
public:
    // A track whose back-end the caller sets; it keeps it for its life.
    CMusicTrack();
    // A track the player opens from the source when its turn comes.
    explicit CMusicTrack(MusicTrackDesc source);
    CMusicTrack(const CMusicTrack&) = delete;
    CMusicTrack& operator=(const CMusicTrack&) = delete;
    ~CMusicTrack();

    // Each setter makes the given object the track's one back-end (releasing an earlier one), at
    // the track's volume and mute state.
    void SetSoundObject(std::unique_ptr<SoundObject> sound);
    void SetDirectShowObject(std::unique_ptr<DirectShowObject> graph);
    void SetOggStream(std::unique_ptr<COggStream> stream);
    // A stream of the outside audio library (a non-zero handle), freed with the track.
    void SetLibraryStream(CBassLibrary* library, uint32_t stream);
    void SetBackEnd(std::unique_ptr<IMusicBackEnd> backEnd);
    bool HasBackEnd() const { return static_cast<bool>(m_pBackEnd); }

    // Null for a track made with its back-end.
    const MusicTrackDesc* GetSource() const { return m_Source ? &*m_Source : nullptr; }
    // Lets go of the back-end when the track can open again from its source.
    void Close();
    // Its source did not open: the track is skipped for the rest of the run.
    void SetUnplayable() { m_bUnplayable = true; }
    bool IsUnplayable() const { return m_bUnplayable; }

    void Play(bool looped);
    void Stop();
    // Maps the percent into the range, keeps it as the track's volume and applies it.
    void SetVolume(uint32_t percent);
    uint32_t GetVolume() const { return m_uVolume; }
    // Stored only; the next SetVolume applies it.
    void SetVolumeRange(uint32_t minimum, uint32_t maximum);
    bool IsPlaying();
    void ToggleMute();
    // 0 while the track holds no back-end.
    float GetPosition();
    float GetDuration();
    // Stops and lets go of the back-end.
    void Release();

private:
    std::optional<MusicTrackDesc> m_Source;
    std::unique_ptr<IMusicBackEnd> m_pBackEnd;
    uint32_t m_uMinVolume = 0;
    uint32_t m_uMaxVolume = 100;
    uint32_t m_uVolume = 100;
    bool m_bMuted = false;
    bool m_bUnplayable = false;
};
