// A long Ogg Vorbis track streamed through a DirectSound ring: a COggSoundRead decodes the track
// piece by piece on the stream's own thread, which keeps the ring (a DirectSoundStream) filled a
// piece or two ahead of the play cursor; only the two priming pieces of Play are decoded on the
// caller's thread. The reader, the decode buffer and the feeding of the ring are used under one
// lock, by the stream's thread and the main thread in turn.
//   COggStream music;
//   if (music.Init() && music.Open(203, "music01.ogg"))
//       music.Play(true);
// The thread gives a track up after ten failed decoding steps in a row; the next Play starts it
// again.
#pragma once

#include "DirectSoundStream.h"
#include "ThreadImpl.h"

#include "Engine/Sound/OggSoundRead.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class COggStream : public CThreadImpl<COggStream>
{
public:
    enum EState : int32_t
    {
        kNotInitialised = 0,
        kStopped = 1,
        kPlayingOnce = 2,
        // The end of the track is queued as silence; nothing more is decoded.
        kEnding = 3,
        kPlayingLooped = 4,
        kPausedOnce = 5,
        kPausedLooped = 6,
    };

    // At most this many bytes are decoded in one step.
    static constexpr uint32_t kDecodePiece = 40960;
    // The ring is refilled while more than this many bytes of it are free.
    static constexpr uint32_t kRefillThreshold = 81920;
    static constexpr int kMaxFailedSteps = 10;

    explicit COggStream(EWorker worker = EWorker::Thread);
    COggStream(const COggStream&) = delete;
    COggStream& operator=(const COggStream&) = delete;
    ~COggStream() override;

    bool Init();
    // Opens the track (the program's resource first, then the file) and makes its ring on the
    // sound device.
    bool Open(uint16_t resourceId, const std::string& name);
    // Why Open failed, in a few words.
    const std::string& GetOpenFailure() const { return m_strOpenFailure; }
    // Ends the thread and lets go of the reader and the ring.
    void Release();

    // Starts the track from its beginning, also when it is playing.
    bool Play(bool looped);
    bool Stop();
    bool Pause();
    bool Resume();
    bool Rewind();
    bool IsPlaying() const;
    EState GetState() const { return static_cast<EState>(m_iState.load()); }

    float GetDuration();
    float GetPosition();

    bool SetVolume(uint32_t percent);
    uint32_t GetVolume() const;
    void ToggleMute();

    // The piece and the refill threshold for this track: the constants above, smaller for a ring
    // too small to hold two pieces beyond the threshold (a slow stream would never be refilled).
    uint32_t GetDecodePiece() const { return m_uPiece; }
    uint32_t GetRefillThreshold() const { return m_uThreshold; }
    DirectSoundStream* GetRing() const { return m_pStream.get(); }

    // One pass of the stream's thread: refills the ring, restarts it after an underrun, notices
    // the end of the track. Returns how long the thread may wait before the next pass.
    DWORD Feed();
    // The thread.
    DWORD Run();

private:
    bool DecodeChunk();
    void Refill();
    void NoticeRingStopped();
    void GiveUp();
    void ResetReader();

    std::unique_ptr<COggSoundRead> m_pOggStream;
    std::unique_ptr<DirectSoundStream> m_pStream;
    std::vector<uint8_t> m_DecodeBuffer;
    std::recursive_mutex m_Lock;
    std::atomic<int32_t> m_iState{kNotInitialised};
    // Failed decoding steps since the last good one.
    std::atomic<int> m_iFailedSteps{0};
    uint32_t m_uPiece = kDecodePiece;
    uint32_t m_uThreshold = kRefillThreshold;
    EWorker m_Worker;
    std::string m_strOpenFailure;
};
