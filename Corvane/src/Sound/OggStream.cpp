/*
 * Plays a track by keeping a DirectSound ring filled from a COggSoundRead. Play primes two pieces
 * on the caller's thread and wakes the stream's thread; each Run pass calls Feed, which refills
 * the ring, notices when it has stopped, and gives the track up after repeated failed steps. The
 * state is atomic so IsPlaying needs no lock. The lock is recursive because Refill holds it while
 * DecodeChunk takes it again.
 */
#include "OggStream.h"

#include "Engine/Sound/DirectSound.h"
#include "Engine/Utils/Log.h"

#include <algorithm>

namespace
{
// How long the thread waits between passes while a track plays.
constexpr DWORD kFeedPeriodMs = 10;

bool IsPlayingState(int32_t state)
{
    // kEnding counts as playing, because the queued silence and the last bytes are still being
    // played; the paused states do not.
    return state == COggStream::kPlayingOnce || state == COggStream::kEnding || state == COggStream::kPlayingLooped;
}
}  // namespace

COggStream::COggStream(EWorker worker) : CThreadImpl(worker), m_Worker(worker)
{
}

COggStream::~COggStream()
{
    Release();
}

bool COggStream::Init()
{
    // Creates nothing; Open builds the reader and the ring.
    m_iState = kStopped;
    return true;
}

bool COggStream::Open(uint16_t resourceId, const std::string& name)
{
    auto reader = std::make_unique<COggSoundRead>();
    const HRESULT opened = reader->Open(resourceId, name);
    // On any failure the earlier reader, ring and buffer stay as they were.
    if (FAILED(opened))
    {
        LogPrint(GlobalLog, "m_pOggStream->Open %u %s FAILED: %x\n", unsigned(resourceId), name.c_str(),
                 unsigned(opened));
        m_strOpenFailure = reader->GetOpenFailure();
        return false;
    }
    IDirectSound8* const device = GetDirectSound();
    if (!device)
    {
        m_strOpenFailure = "no sound device";
        return false;
    }
    const WAVEFORMATEX format = reader->GetFormat();
    auto ring = std::make_unique<DirectSoundStream>(m_Worker);
    if (!ring->Create(device, format))
    {
        m_strOpenFailure = "the sound device makes no buffer of its format";
        return false;
    }

    const uint32_t align = std::max<uint32_t>(1, format.nBlockAlign);
    // The piece is a quarter of the ring, cut to whole frames, and at most kDecodePiece. For an
    // 11025 Hz mono ring of 66150 bytes this gives 16536, and the threshold becomes 33072.
    m_uPiece = std::min(kDecodePiece, ring->GetBufferSize() / 4 / align * align);
    m_uThreshold = std::min(kRefillThreshold, 2 * m_uPiece);
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    m_DecodeBuffer.assign(m_uPiece, 0);
    m_pOggStream = std::move(reader);
    m_pStream = std::move(ring);
    return true;
}

void COggStream::Release()
{
    // The thread is ended before the reader and the ring are destroyed, so Feed can never use
    // freed objects.
    Stop();
    // Outside the lock: the thread may be waiting for it.
    Join();
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    m_pOggStream.reset();
    m_pStream.reset();
    m_DecodeBuffer.clear();
    m_iState = kNotInitialised;
}

void COggStream::ResetReader()
{
    const HRESULT reset = m_pOggStream->Reset();
    if (FAILED(reset))
        LogPrint(GlobalLog, "m_pOggStream->Reset FAILED: %x\n", unsigned(reset));
}

bool COggStream::DecodeChunk()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // In Refill, free space above the threshold is always at least one piece, so this check can
    // only fail during the priming in Play.
    if (!m_pOggStream || !m_pStream || m_pStream->GetAvailableSize() < m_uPiece)
        return false;
    if (m_pOggStream->GetRemaining() == 0)
    {
        if (m_iState != kPlayingLooped)
        {
            // A once-played track ends with queued silence. This counts as a good step, and
            // kEnding ends the refill loop.
            m_pStream->AddSilence();
            m_iState = kEnding;
            return true;
        }
        m_pOggStream->Reset();
    }
    uint32_t count = 0;
    const HRESULT read = m_pOggStream->Read(m_uPiece, m_DecodeBuffer.data(), count);
    if (FAILED(read))
    {
        LogPrint(GlobalLog, "m_pOggStream->Read FAILED: %x\n", unsigned(read));
        return false;
    }
    return count != 0 && m_pStream->AddSoundData(m_DecodeBuffer.data(), count);
}

void COggStream::Refill()
{
    DirectSoundStream& ring = *m_pStream;
    // Stops when playing ends or has reached kEnding, once no more than the threshold is free, or
    // after kMaxFailedSteps failures in a row.
    while (IsPlayingState(m_iState) && m_iState != kEnding && ring.GetAvailableSize() > m_uThreshold &&
           m_iFailedSteps < kMaxFailedSteps)
    {
        // Locked for one step at a time, so other calls can come in between steps.
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        if (DecodeChunk())
            m_iFailedSteps = 0;
        else
            ++m_iFailedSteps;
        // After an underrun the ring starts again once it holds enough to play on.
        if (ring.HasEnded() && ring.GetBufferSize() - ring.GetAvailableSize() > m_uThreshold)
            ring.Play();
    }
}

void COggStream::NoticeRingStopped()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    const int32_t state = m_iState;
    if (!IsPlayingState(state) || m_pStream->IsPlaying())
        return;
    // Stopped by someone else, or run out at the end of a track played once; an underrun with music
    // still to come keeps playing once the ring is refilled.
    const bool trackOver = state != kPlayingLooped && m_pOggStream->GetRemaining() == 0;
    // A looped underrun, or one with music still to come, keeps the playing state.
    if (trackOver || !m_pStream->HasEnded())
        m_iState = kStopped;
}

void COggStream::GiveUp()
{
    LogPrint(GlobalLog, "OggStream::Run NumFails >= 10\n");
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    m_pStream->Stop();
    // The reader is reset so the next Play starts from the beginning; Play also zeroes the failure
    // count.
    ResetReader();
    m_iState = kStopped;
}

DWORD COggStream::Feed()
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        // With nothing to feed, INFINITE lets the thread sleep until Wake.
        if (!m_pStream || !m_pOggStream || !IsPlayingState(m_iState))
            return INFINITE;
    }
    Refill();
    NoticeRingStopped();
    if (m_iFailedSteps >= kMaxFailedSteps)
        GiveUp();
    return kFeedPeriodMs;
}

DWORD COggStream::Run()
{
    DWORD wait = 0;
    // The first wait is 0, so the first pass runs at once; the loop ends when WaitForWake returns
    // false.
    while (WaitForWake(wait))
        wait = Feed();
    return 0;
}

bool COggStream::Play(bool looped)
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        if (!m_pOggStream || !m_pStream)
            return false;
        // Also a stopped ring may still hold what was written after an underrun: it goes.
        m_pStream->Stop();
        ResetReader();
        m_iFailedSteps = 0;
        // Set before priming, because DecodeChunk reads the state to choose between looping and
        // ending.
        m_iState = looped ? kPlayingLooped : kPlayingOnce;
        DecodeChunk();
        DecodeChunk();
        if (!m_pStream->Play())
        {
            m_iState = kStopped;
            return false;
        }
    }
    // Called after the lock is released.
    Wake();
    return true;
}

bool COggStream::Stop()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (m_pStream)
        m_pStream->Stop();
    if (m_pOggStream)
        ResetReader();
    // A stream that was released or never initialised keeps kNotInitialised.
    if (m_iState != kNotInitialised)
        m_iState = kStopped;
    return true;
}

bool COggStream::Pause()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (m_pStream)
        m_pStream->Stop();
    // Anything but the looped state is paused as a once-played track.
    m_iState = m_iState == kPlayingLooped ? kPausedLooped : kPausedOnce;
    return true;
}

bool COggStream::Resume()
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        if (m_pStream)
            m_pStream->Play();
        // Anything but a looped pause resumes as a once-played track.
        m_iState = m_iState == kPausedLooped ? kPlayingLooped : kPlayingOnce;
    }
    Wake();
    return true;
}

bool COggStream::Rewind()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // Only the reader starts over; bytes already written to the ring still play.
    return m_pOggStream && SUCCEEDED(m_pOggStream->Reset());
}

bool COggStream::IsPlaying() const
{
    // Reads the atomic state without taking the lock.
    return IsPlayingState(m_iState);
}

float COggStream::GetDuration()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    return m_pOggStream ? m_pOggStream->GetTotalSeconds() : 0.0f;
}

float COggStream::GetPosition()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    return m_pOggStream ? m_pOggStream->GetPositionSeconds() : 0.0f;
}

bool COggStream::SetVolume(uint32_t percent)
{
    return m_pStream && m_pStream->SetVolume(percent);
}

uint32_t COggStream::GetVolume() const
{
    return m_pStream ? m_pStream->GetVolume() : 0;
}

void COggStream::ToggleMute()
{
    if (m_pStream)
        m_pStream->ToggleMute();
}
