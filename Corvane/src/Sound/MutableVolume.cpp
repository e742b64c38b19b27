/*
 * While muted, Set only stores the percent and reports success. Toggle either reapplies the stored
 * percent or reads the current one and applies DSBVOLUME_MIN.
 */
#include "MutableVolume.h"

#include "Engine/Sound/SoundVolume.h"

bool CMutableVolume::Set(uint32_t percent, const Apply& apply)
{
    if (m_bMuted)
    {
        m_uSavedVolume = percent;
        return true;
    }
    return apply(VolumeToMillibels(percent));
}

void CMutableVolume::Toggle(const Read& read, const Apply& apply)
{
    if (m_bMuted)
    {
        m_bMuted = false;
        apply(VolumeToMillibels(m_uSavedVolume));
        return;
    }
    m_uSavedVolume = read();
    apply(DSBVOLUME_MIN);
    m_bMuted = true;
}
