/*
 * Implements the ring. Create sizes the buffer from the format and resets the counts; AddSoundData
 * and AddSilence copy bytes in through WriteLocked, which advances the write position modulo the
 * ring and adds to the written count. Play starts looping and wakes the watcher, whose Run loop
 * calls Watch every 50 ms while playing. The lock is recursive because AddSilence calls
 * AddSoundData, and Watch calls StopLocked, while already holding it.
 */
#include "DirectSoundStream.h"

#include "Engine/Sound/SoundVolume.h"
#include "Engine/Utils/Log.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// GETCURRENTPOSITION2 asks DirectSound for the accurate play cursor that the counting relies on,
// and CTRLVOLUME lets SetVolume and ToggleMute change the buffer's volume.
constexpr DWORD kRingFlags = DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_CTRLVOLUME | DSBCAPS_STATIC;
constexpr DWORD kRingSeconds = 3;
constexpr DWORD kWatchPeriodMs = 50;
}  // namespace

DirectSoundStream::DirectSoundStream(EWorker worker) : CThreadImpl(worker)
{
    m_Caps.dwSize = sizeof(m_Caps);
    m_Desc.dwSize = sizeof(m_Desc);
}

DirectSoundStream::~DirectSoundStream()
{
    Release();
}

bool DirectSoundStream::Create(IDirectSound8* device, const WAVEFORMATEX& format)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    m_Format = format;
    m_Format.cbSize = 0;
    m_Desc = {};
    m_Desc.dwSize = sizeof(m_Desc);
    m_Desc.dwFlags = kRingFlags;
    // Three seconds of the format: at 44100 Hz, 16-bit stereo, nAvgBytesPerSec is 176400, so the
    // ring holds 529200 bytes.
    m_Desc.dwBufferBytes = kRingSeconds * m_Format.nAvgBytesPerSec;
    m_Desc.lpwfxFormat = &m_Format;
    const HRESULT created = device->CreateSoundBuffer(&m_Desc, &m_pSoundBuffer, nullptr);
    if (FAILED(created))
    {
        LogPrint(GlobalLog, "pDirectSound->CreateSoundBuffer FAILED: %x\n", unsigned(created));
        return false;
    }
    m_Caps = {};
    m_Caps.dwSize = sizeof(m_Caps);
    const HRESULT caps = m_pSoundBuffer->GetCaps(&m_Caps);
    if (FAILED(caps))
    {
        LogPrint(GlobalLog, "m_pSoundBuffer->GetCaps FAILED: %x\n", unsigned(caps));
        // A buffer without caps is dropped, so later calls find no buffer.
        m_pSoundBuffer.Reset();
        return false;
    }
    m_uWritePosition = 0;
    m_uTotalWritten = 0;
    m_iState = kStopped;
    return true;
}

void DirectSoundStream::Release()
{
    // Join comes before the lock: the watcher takes m_Lock in Watch, and waiting for it to end
    // while holding the lock could leave both waiting.
    Join();
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    m_pSoundBuffer.Reset();
    m_iState = kNoBuffer;
}

uint32_t DirectSoundStream::GetAvailableSize()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    return AvailableLocked();
}

uint32_t DirectSoundStream::AvailableLocked()
{
    if (!m_pSoundBuffer)
        return 0;
    DWORD playCursor = 0;
    const HRESULT result = m_pSoundBuffer->GetCurrentPosition(&playCursor, nullptr);
    if (FAILED(result))
    {
        LogPrint(GlobalLog, "m_pSoundBuffer->GetCurrentPosition FAILED: %x\n", unsigned(result));
        return 0;
    }
    // Free bytes run from the write position forward to the play cursor. With a ring of 1000,
    // write position 800 and cursor 200, 1000 + 200 - 800 = 400 bytes are free. Equal positions
    // count as a wholly free ring.
    if (playCursor < m_uWritePosition)
        return m_Caps.dwBufferBytes + playCursor - m_uWritePosition;
    if (m_uWritePosition < playCursor)
        return playCursor - m_uWritePosition;
    return m_Caps.dwBufferBytes;
}

uint64_t DirectSoundStream::GetTotalWritten()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    return m_uTotalWritten;
}

bool DirectSoundStream::AddSoundData(const uint8_t* bytes, uint32_t size)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (!m_pSoundBuffer || !bytes || size == 0)
        return false;
    // A piece is written whole or not at all.
    if (AvailableLocked() < size)
    {
        LogPrint(GlobalLog, "DirectSoundStream::AddSoundData: GetAvailableSize() < dwSize\n");
        return false;
    }
    return WriteLocked(bytes, size);
}

bool DirectSoundStream::WriteLocked(const uint8_t* bytes, uint32_t size)
{
    void* first = nullptr;
    void* second = nullptr;
    DWORD firstSize = 0;
    DWORD secondSize = 0;
    HRESULT locked = m_pSoundBuffer->Lock(m_uWritePosition, size, &first, &firstSize, &second, &secondSize, 0);
    if (locked == DSERR_BUFFERLOST)
    {
        m_pSoundBuffer->Restore();
        locked = m_pSoundBuffer->Lock(m_uWritePosition, size, &first, &firstSize, &second, &secondSize,
                                      DSBLOCK_FROMWRITECURSOR);
    }
    if (FAILED(locked))
    {
        LogPrint(GlobalLog, "m_pSoundBuffer->Lock FAILED: %x\n", unsigned(locked));
        return false;
    }
    // A region crossing the ring's end comes in two parts: with a ring of 1000, write position 900
    // and size 300, 100 bytes go at 900 and 200 at 0, and the next write starts at 200.
    std::memcpy(first, bytes, firstSize);
    if (second && secondSize > 0)
        std::memcpy(second, bytes + firstSize, secondSize);
    const HRESULT unlocked = m_pSoundBuffer->Unlock(first, firstSize, second, secondSize);
    if (FAILED(unlocked))
    {
        LogPrint(GlobalLog, "m_pSoundBuffer->Unlock FAILED: %x\n", unsigned(unlocked));
        return false;
    }
    m_uTotalWritten += size;
    m_uWritePosition = (m_uWritePosition + size) % m_Caps.dwBufferBytes;
    return true;
}

bool DirectSoundStream::AddSilence()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // A tenth of a second: 17640 bytes at 176400 bytes a second.
    const uint32_t size = static_cast<uint32_t>(0.1 * m_Format.nAvgBytesPerSec);
    // One zeroed vector, as long as the larger of the two writes, serves both the counted silence
    // and the fill.
    const std::vector<uint8_t> silence(std::max(size, AvailableLocked()), 0);
    if (!AddSoundData(silence.data(), size))
        return false;
    // Beyond the counted silence, without moving the write position.
    const uint32_t rest = AvailableLocked();
    // The position and count are put back after the fill, so the watcher still stops after the
    // counted silence and the next AddSoundData writes over the extra zeros.
    const uint32_t position = m_uWritePosition;
    const uint64_t total = m_uTotalWritten;
    if (rest > 0 && rest < m_Caps.dwBufferBytes)
        WriteLocked(silence.data(), rest);
    m_uWritePosition = position;
    m_uTotalWritten = total;
    return true;
}

bool DirectSoundStream::Play()
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        if (!m_pSoundBuffer)
        {
            LogPrint(GlobalLog, "DirectSoundStream == Can't play!\n");
            return false;
        }
        // Looping is needed because the ring wraps; the watcher, not the buffer, decides when
        // playing ends.
        const HRESULT played = m_pSoundBuffer->Play(0, 0, DSBPLAY_LOOPING);
        if (FAILED(played))
        {
            LogPrint(GlobalLog, "m_pSoundBuffer->Play FAILED: %x\n", unsigned(played));
            return false;
        }
        m_bEnded = false;
        m_uPlayed = 0;
        m_pSoundBuffer->GetCurrentPosition(&m_dwLastCursor, nullptr);
        m_iState = kPlaying;
    }
    // Wakes the watcher so that Run picks the 50 ms period instead of waiting indefinitely.
    Wake();
    return true;
}

bool DirectSoundStream::Stop()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    return StopLocked();
}

bool DirectSoundStream::StopLocked()
{
    if (!m_pSoundBuffer)
        return false;
    const HRESULT stopped = m_pSoundBuffer->Stop();
    if (FAILED(stopped))
    {
        LogPrint(GlobalLog, "m_pSoundBuffer->Stop FAILED: %x\n", unsigned(stopped));
        return false;
    }
    // Rewinding to 0, together with the write position reset below, lets the next Play start at
    // the first byte written.
    const HRESULT rewound = m_pSoundBuffer->SetCurrentPosition(0);
    if (FAILED(rewound))
    {
        LogPrint(GlobalLog, "m_pSoundBuffer->SetCurrentPosition FAILED: %x\n", unsigned(rewound));
        return false;
    }
    // What was written and not played is dropped with the stop, also when the ring was not playing.
    m_uWritePosition = 0;
    m_uTotalWritten = 0;
    m_iState = kStopped;
    return true;
}

void DirectSoundStream::CountPlayedLocked()
{
    DWORD cursor = 0;
    // Counts only while playing, so a stopped ring's played count stays as it was.
    if (m_iState != kPlaying || FAILED(m_pSoundBuffer->GetCurrentPosition(&cursor, nullptr)))
        return;
    // Cursor movement modulo the ring: last 900, now 100, ring 1000 gives (100 + 1000 - 900) %
    // 1000 = 200. A movement of a full ring or more between two reads would be lost.
    m_uPlayed += (cursor + m_Caps.dwBufferBytes - m_dwLastCursor) % m_Caps.dwBufferBytes;
    m_dwLastCursor = cursor;
}

uint64_t DirectSoundStream::GetPlayedBytes()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    CountPlayedLocked();
    return m_uPlayed;
}

void DirectSoundStream::Watch()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (m_iState != kPlaying || m_bEnded)
        return;
    CountPlayedLocked();
    if (m_uPlayed >= m_uTotalWritten)
    {
        // m_bEnded is set before the stop, and StopLocked zeroes the written count, so HasEnded is
        // what tells a finished track from one its owner stopped.
        m_bEnded = true;
        StopLocked();
    }
}

DWORD DirectSoundStream::Run()
{
    // Without a buffer the thread ends at once with 1, so it only watches once Create has
    // succeeded.
    if (!m_pSoundBuffer)
        return 1;
    while (WaitForWake(IsPlaying() ? kWatchPeriodMs : INFINITE))
        Watch();
    return 0;
}

bool DirectSoundStream::SetVolume(uint32_t percent)
{
    return m_pSoundBuffer && m_Volume.Set(percent, [this](LONG millibels) { return PutVolume(millibels); });
}

bool DirectSoundStream::PutVolume(LONG millibels)
{
    const HRESULT result = m_pSoundBuffer->SetVolume(millibels);
    if (FAILED(result))
    {
        LogPrint(GlobalLog, "m_pSoundBuffer->SetVolume FAILED: %x\n", unsigned(result));
        return false;
    }
    return true;
}

uint32_t DirectSoundStream::GetVolume() const
{
    if (!m_pSoundBuffer)
        return 0;
    LONG millibels = 0;
    const HRESULT result = m_pSoundBuffer->GetVolume(&millibels);
    if (FAILED(result))
    {
        LogPrint(GlobalLog, "m_pSoundBuffer->GetVolume FAILED: %x\n", unsigned(result));
        return 0;
    }
    return MillibelsToVolume(millibels);
}

void DirectSoundStream::ToggleMute()
{
    if (m_pSoundBuffer)
        m_Volume.Toggle([this] { return GetVolume(); }, [this](LONG millibels) { return PutVolume(millibels); });
}

WAVEFORMATEX DirectSoundStream::GetFormat() const
{
    WAVEFORMATEX format = {};
    if (!m_pSoundBuffer)
        return format;
    const HRESULT result = m_pSoundBuffer->GetFormat(&format, sizeof(format), nullptr);
    if (FAILED(result))
        LogPrint(GlobalLog, "m_pSoundBuffer->GetFormat FAILED: %x\n", unsigned(result));
    return format;
}
