#include "LiveSounds.h"

#include <algorithm>

void CLiveSounds::Remove(SoundObject* sound)
{
    // Erasing keeps the others in creation order.
    m_Sounds.erase(std::remove(m_Sounds.begin(), m_Sounds.end(), sound), m_Sounds.end());
}
