/*
 * Maps a 0–100 volume into a per-sound range, applies it to the buffer, and mutes or unmutes
 * single sounds or every live sound. SetVolume always stores the percent first, even while muted
 * or without a buffer. Unmuting and range changes then apply that latest request, and GetVolume
 * reads the level back from the buffer.
 */
#include "Engine/Sound/SoundObject.h"

#include "LiveSounds.h"

#include "Engine/Sound/SoundVolume.h"
#include "Engine/Utils/Log.h"

#include <dxerr9.h>

#include <algorithm>

uint32_t SoundObject::MapVolume(uint32_t percent) const
{
    // The full 0–100 range skips the arithmetic.
    if (m_uMinVolume == 0 && m_uMaxVolume == 100)
        return percent;
    // Whole numbers, so that a volume on a step of the range is not cut to the step below.
    const int64_t span = int64_t(m_uMaxVolume) - int64_t(m_uMinVolume);
    const int64_t mapped = int64_t(m_uMinVolume) + int64_t(percent) * span / 100;
    // A maximum below the minimum makes the span negative, and results below 0 become 0.
    return static_cast<uint32_t>(std::max<int64_t>(mapped, 0));
}

HRESULT SoundObject::SetVolume(uint32_t percent)
{
    // Stored before any check, so a volume set while muted is the one unmuting applies.
    m_uVolume = percent;
    if (!m_pDSBuffer)
        return E_FAIL;
    const uint32_t mapped = MapVolume(percent);
    // Unmuting applies the stored volume.
    if (m_bMuted)
        return E_FAIL;
    const HRESULT result = m_pDSBuffer->SetVolume(VolumeToMillibels(mapped));
    if (FAILED(result))
        LogPrint(GlobalLog, "  SoundObject::SetVolume error: SetVolume for %s returned %s\n", m_strName.c_str(),
                 DXGetErrorString9A(result));
    return result;
}

uint32_t SoundObject::GetVolume() const
{
    if (!m_pDSBuffer)
        return 0;
    LONG millibels = 0;
    const HRESULT result = m_pDSBuffer->GetVolume(&millibels);
    if (FAILED(result))
    {
        LogPrint(GlobalLog, "  SoundObject::GetVolume error: GetVolume for %s returned %s\n", m_strName.c_str(),
                 DXGetErrorString9A(result));
        return 0;
    }
    // The value read back is the mapped level, not the percent asked for: range 20–60 at 50 reads
    // 40, and a muted sound reads 0.
    return MillibelsToVolume(millibels);
}

void SoundObject::SetVolumeRange(uint32_t minimum, uint32_t maximum, bool applyNow)
{
    m_uMinVolume = minimum;
    m_uMaxVolume = maximum;
    if (applyNow)
        SetVolume(m_uVolume);
}

void SoundObject::ToggleMute()
{
    if (m_bMuted)
    {
        // The flag is cleared before SetVolume, which returns E_FAIL while a sound is muted.
        m_bMuted = false;
        SetVolume(m_uVolume);
        return;
    }
    if (m_pDSBuffer)
        m_pDSBuffer->SetVolume(DSBVOLUME_MIN);
    // Set even without a buffer, so the next toggle unmutes.
    m_bMuted = true;
}

void SoundObject::ToggleMuteAll()
{
    // Each sound flips on its own, so a sound made while the others are muted ends up opposite to
    // them.
    for (SoundObject* sound : CLiveSounds::GetInstance()->GetSounds())
        sound->ToggleMute();
}
