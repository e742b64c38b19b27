/*
 * Starts, rewinds, stops and watches the playback of a sound's DirectSound buffer. Each start goes
 * through StartPlay, which first restores a lost buffer. If the buffer is already playing,
 * StartPlay rewinds it instead of calling Play again. PlayBuffer and PlayBufferRepeat record the
 * repeat count, looping and playing state only after a start succeeds. Update, which UpdateAll
 * runs for every live sound, moves an attached sound to its source and counts repeated plays down.
 */
#include "Engine/Sound/SoundObject.h"

#include "LiveSounds.h"

#include "Engine/Utils/Log.h"

#include <dxerr9.h>

HRESULT SoundObject::StartPlay(DWORD playFlags)
{
    if (!m_pDSBuffer)
        return E_FAIL;
    const HRESULT restored = RestoreBuffers();
    if (FAILED(restored))
        return restored;
    DWORD status = 0;
    const HRESULT got = m_pDSBuffer->GetStatus(&status);
    if (FAILED(got))
    {
        LogPrint(GlobalLog, "  SoundObject::PlayBuffer error: m_pDSBuffer->GetStatus for %s returned %s\n",
                 m_strName.c_str(), DXGetErrorString9A(got));
        return got;
    }
    // Play is not called again, so the flags passed this time are ignored. SetPlayPosition's
    // failure for a sound without a 3-D buffer is dropped, and that sound goes on from where it
    // is.
    if (status & DSBSTATUS_PLAYING)
    {
        // Starts again from the beginning (with 3-D control only), keeping its looping as it was.
        SetPlayPosition(0.0f);
        return S_OK;
    }
    return m_pDSBuffer->Play(0, 0, playFlags);
}

HRESULT SoundObject::PlayBuffer(bool looped)
{
    const HRESULT played = StartPlay(looped ? DSBPLAY_LOOPING : 0);
    if (FAILED(played))
        return played;
    m_iRepeatCount = 1;
    m_bLooped = looped;
    m_bPlaying = true;
    return S_OK;
}

HRESULT SoundObject::PlayBufferRepeat(int count)
{
    const HRESULT played = StartPlay(0);
    if (FAILED(played))
        return played;
    m_iRepeatCount = count;
    m_bLooped = false;
    m_bPlaying = true;
    return S_OK;
}

HRESULT SoundObject::StopBuffer()
{
    if (!m_pDSBuffer)
        return E_FAIL;
    const HRESULT stopped = m_pDSBuffer->Stop();
    if (FAILED(stopped))
        return stopped;
    m_bPlaying = false;
    // A stopped sound stays stopped: the plays still to come of a repeated play are dropped.
    m_iRepeatCount = 0;
    // Rewinding here means the next start begins at the beginning.
    return m_pDSBuffer->SetCurrentPosition(0);
}

bool SoundObject::IsPlaying() const
{
    DWORD status = 0;
    // Asks the buffer rather than m_bPlaying, so a play that ended on its own reads as stopped.
    return m_pDSBuffer && SUCCEEDED(m_pDSBuffer->GetStatus(&status)) && (status & DSBSTATUS_PLAYING);
}

HRESULT SoundObject::SetPlayPosition(float seconds)
{
    // The range is half-open, so a position equal to the duration is refused. Because the test is
    // written as a negated conjunction, NaN is refused as well.
    if (!m_p3DBuffer || !(seconds >= 0.0f && seconds < m_fDuration))
        return E_FAIL;
    // The byte offset is in proportion to the duration: 0.5 s of a 1 s, 88200-byte sound gives
    // 44100.
    return m_pDSBuffer->SetCurrentPosition(static_cast<DWORD>(seconds / m_fDuration * float(m_uSize)));
}

float SoundObject::GetPlayPosition() const
{
    DWORD playCursor = 0;
    // Returns -1 without a 3-D buffer, for a size of 0, or when the cursor can't be read.
    if (!m_p3DBuffer || m_uSize == 0 || FAILED(m_pDSBuffer->GetCurrentPosition(&playCursor, nullptr)))
        return -1.0f;
    return float(playCursor) / float(m_uSize) * m_fDuration;
}

void SoundObject::Update()
{
    if (m_pAttachedObject)
        UpdatePosition();
    // A finished play takes one from the count, and the sound is started again only while plays
    // remain. A count of 3 gives 2 with a replay, then 1 with a replay, then 0 with none. A
    // looping buffer never reads as stopped, so its count stays at 1.
    if (m_iRepeatCount > 0 && !IsPlaying())
    {
        --m_iRepeatCount;
        if (m_iRepeatCount > 0)
            PlayBufferRepeat(m_iRepeatCount);
    }
}

void SoundObject::UpdateAll()
{
    for (SoundObject* sound : CLiveSounds::GetInstance()->GetSounds())
        sound->Update();
}
