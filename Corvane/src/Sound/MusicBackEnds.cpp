/*
 * Four adapters that forward IMusicBackEnd calls to their players, and factories that wrap a
 * player in its adapter. The static-sound and streaming adapters own their player through
 * unique_ptr. The library adapter holds the library by reference and frees its stream handle when
 * it is destroyed. It keeps the track's volume and mute itself, because the library has one volume
 * for all its streams.
 */
#include "MusicBackEnds.h"

#include "BassLibrary.h"
#include "DirectShowObject.h"
#include "OggStream.h"

#include "Engine/Sound/SoundObject.h"

namespace
{
class CSoundObjectMusic : public IMusicBackEnd
{
public:
    explicit CSoundObjectMusic(std::unique_ptr<SoundObject> sound) : m_pSound(std::move(sound)) {}
    // Stops the sound before the unique_ptr destroys it.
    ~CSoundObjectMusic() override { m_pSound->StopBuffer(); }

    void Play(bool looped) override { m_pSound->PlayBuffer(looped); }
    void Stop() override { m_pSound->StopBuffer(); }
    void SetVolume(uint32_t percent) override { m_pSound->SetVolume(percent); }
    bool IsPlaying() override { return m_pSound->IsPlaying(); }
    void ToggleMute() override { m_pSound->ToggleMute(); }
    // A static sound tells no position.
    float GetPosition() override { return 0.0f; }
    float GetDuration() override { return m_pSound->GetDuration(); }

private:
    std::unique_ptr<SoundObject> m_pSound;
};

// DirectShow graphs and Ogg streams answer to the same operations.
template <class TPlayer>
class CStreamingMusic : public IMusicBackEnd
{
public:
    // No destructor of its own: the unique_ptr destroys the player, and DirectShowObject's
    // destructor stops a playing graph.
    explicit CStreamingMusic(std::unique_ptr<TPlayer> player) : m_pPlayer(std::move(player)) {}

    void Play(bool looped) override { m_pPlayer->Play(looped); }
    void Stop() override { m_pPlayer->Stop(); }
    void SetVolume(uint32_t percent) override { m_pPlayer->SetVolume(percent); }
    bool IsPlaying() override { return m_pPlayer->IsPlaying(); }
    void ToggleMute() override { m_pPlayer->ToggleMute(); }
    float GetPosition() override { return m_pPlayer->GetPosition(); }
    float GetDuration() override { return m_pPlayer->GetDuration(); }

private:
    std::unique_ptr<TPlayer> m_pPlayer;
};

class CLibraryMusic : public IMusicBackEnd
{
public:
    // The library must outlive every back-end made from it; the stream handle passes to this
    // object, which frees it.
    CLibraryMusic(CBassLibrary& library, uint32_t stream) : m_Library(library), m_uStream(stream) {}
    ~CLibraryMusic() override { m_Library.FreeStream(m_uStream); }

    void Play(bool looped) override
    {
        m_Library.Play(m_uStream, looped);
        // The volume is applied after Play, so the shared stream volume becomes this track's.
        ApplyVolume();
    }
    void Stop() override { m_Library.Stop(m_uStream); }
    void SetVolume(uint32_t percent) override
    {
        // Kept even while the stream is not active, for the next Play.
        m_uVolume = percent;
        // Only an active stream applies it, so a stopped track does not change the volume of
        // another that plays.
        if (m_Library.IsActive(m_uStream))
            ApplyVolume();
    }
    bool IsPlaying() override { return m_Library.IsPlaying(m_uStream); }
    void ToggleMute() override
    {
        // Muting leaves m_uVolume alone: at 60 percent the library gets 0 while muted and 6000
        // again when unmuted.
        m_bMuted = !m_bMuted;
        if (m_Library.IsActive(m_uStream))
            ApplyVolume();
    }
    float GetPosition() override { return m_Library.GetPosition(m_uStream); }
    float GetDuration() override { return m_Library.GetLength(m_uStream); }

private:
    // The library counts its stream volume from 0 to 10000.
    void ApplyVolume() { m_Library.SetStreamVolume(m_bMuted ? 0 : m_uVolume * 100); }

    CBassLibrary& m_Library;
    uint32_t m_uStream;
    uint32_t m_uVolume = 100;
    bool m_bMuted = false;
};
}  // namespace

std::unique_ptr<IMusicBackEnd> MakeSoundObjectMusic(std::unique_ptr<SoundObject> sound)
{
    return std::make_unique<CSoundObjectMusic>(std::move(sound));
}

std::unique_ptr<IMusicBackEnd> MakeDirectShowMusic(std::unique_ptr<DirectShowObject> graph)
{
    return std::make_unique<CStreamingMusic<DirectShowObject>>(std::move(graph));
}

std::unique_ptr<IMusicBackEnd> MakeOggStreamMusic(std::unique_ptr<COggStream> stream)
{
    return std::make_unique<CStreamingMusic<COggStream>>(std::move(stream));
}

std::unique_ptr<IMusicBackEnd> MakeLibraryMusic(CBassLibrary& library, uint32_t stream)
{
    return std::make_unique<CLibraryMusic>(library, stream);
}
