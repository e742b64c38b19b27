// The volume of the shell's sounds as a share of the user's sound volume setting.
#include "Engine/Shell/ScreensaverApp.h"

#include "Engine/Sound/SoundObject.h"

#include <algorithm>

void CScreensaverApp::SetSoundsVolume(int percent, bool only3D)
{
    for (const std::unique_ptr<SoundObject>& sound : m_Sounds)
    {
        if (only3D && !sound->Is3D())
            continue;
        const float volume = static_cast<float>(percent) / 100.0f * static_cast<float>(m_Settings.GetInt("SoundsVolumePercentage"));
        sound->SetVolume(static_cast<uint32_t>(std::max(0, static_cast<int>(volume))));
    }
}
