// A DirectSound secondary buffer used as a ring for streamed music: 3 seconds of the track's PCM
// format, played looping while its owner writes decoded pieces ahead of the play cursor. The ring's
// watcher thread counts every 50 ms how far the play cursor has moved since the ring started and
// stops the ring once everything written has been played (the end of a track, or an underrun the
// owner then refills). It follows the cursor, not the system clock, because the sound card's clock
// decides what has been played: a card a little slower or faster than the system clock would
// otherwise cut a track short or replay old data, by seconds after hours of looping. The watcher
// and the writer share the write position, the byte counts and the state under one lock, so a stop
// never falls between a write and its count.
//   ring.Create(GetDirectSound(), format);
//   ring.AddSoundData(piece, size);   // while GetAvailableSize() allows it
//   ring.Play();
// Byte counts are 64-bit: an unbroken looping track never wraps them.
#pragma once

#include "MutableVolume.h"
#include "ThreadImpl.h"

#include "Engine/Utils/ComRef.h"

#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include <atomic>
#include <cstdint>
#include <mutex>

class DirectSoundStream : public CThreadImpl<DirectSoundStream>
{
public:
    explicit DirectSoundStream(EWorker worker = EWorker::Thread);
    DirectSoundStream(const DirectSoundStream&) = delete;
    DirectSoundStream& operator=(const DirectSoundStream&) = delete;
    ~DirectSoundStream() override;

    // The ring: 3 seconds of the format, with volume control.
    bool Create(IDirectSound8* device, const WAVEFORMATEX& format);
    // Ends the watcher and releases the buffer.
    void Release();

    // False without a buffer, without bytes, with size 0 or when the bytes do not fit.
    bool AddSoundData(const uint8_t* bytes, uint32_t size);
    // A tenth of a second of silence, so that the looping ring plays no old data before the
    // watcher stops it; the rest of the free ring is cleared too (not counted as written), in case
    // the watcher is late.
    bool AddSilence();
    uint32_t GetAvailableSize();
    uint32_t GetBufferSize() const { return m_Caps.dwBufferBytes; }
    uint64_t GetTotalWritten();
    // Bytes played since the ring last started.
    uint64_t GetPlayedBytes();

    bool Play();
    // Stops and rewinds the ring and forgets what was written.
    bool Stop();
    bool IsPlaying() const { return m_pSoundBuffer && m_iState == kPlaying; }
    // The watcher stopped the ring because everything written had been played.
    bool HasEnded() const { return m_bEnded && !IsPlaying(); }

    bool SetVolume(uint32_t percent);
    uint32_t GetVolume() const;
    void ToggleMute();
    WAVEFORMATEX GetFormat() const;

    // The watcher's check: stops the ring once the play cursor has passed every byte written.
    void Watch();

    // The watcher thread.
    DWORD Run();

private:
    static constexpr int32_t kNoBuffer = 0;
    static constexpr int32_t kStopped = 1;
    static constexpr int32_t kPlaying = 2;

    bool StopLocked();
    uint32_t AvailableLocked();
    bool WriteLocked(const uint8_t* bytes, uint32_t size);
    void CountPlayedLocked();
    bool PutVolume(LONG millibels);

    ComRef<IDirectSoundBuffer> m_pSoundBuffer;
    DSBCAPS m_Caps = {};
    DSBUFFERDESC m_Desc = {};
    WAVEFORMATEX m_Format = {};
    uint32_t m_uWritePosition = 0;
    CMutableVolume m_Volume;
    std::atomic<bool> m_bEnded{false};
    uint64_t m_uTotalWritten = 0;
    // Bytes the play cursor has passed since the ring started, and where it was last seen.
    uint64_t m_uPlayed = 0;
    DWORD m_dwLastCursor = 0;
    std::atomic<int32_t> m_iState{kNoBuffer};
    // Guards the buffer's play state, the write position and the byte count.
    std::recursive_mutex m_Lock;
};
