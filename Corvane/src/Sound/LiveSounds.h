// The process-wide list of live sound objects in creation order, with the loading-progress handler
// and the sound world scale that the sound objects share. The list does not own its entries: a
// sound object adds itself when it is made and takes itself out when it goes.
#pragma once

#include "Engine/Sound/SoundLoadingProgress.h"
#include "Engine/Utils/Singleton.h"

#include <vector>

class SoundObject;

class CLiveSounds : public singleton<CLiveSounds>
{
public:
    void Add(SoundObject* sound) { m_Sounds.push_back(sound); }
    void Remove(SoundObject* sound);
    const std::vector<SoundObject*>& GetSounds() const { return m_Sounds; }

    CSoundLoadingProgressHandler* GetLoadingHandler() const { return m_pLoadingHandler; }
    void SetLoadingHandler(CSoundLoadingProgressHandler* handler) { m_pLoadingHandler = handler; }

    float GetWorldScale() const { return m_fWorldScale; }
    void SetWorldScale(float scale) { m_fWorldScale = scale; }

private:
    std::vector<SoundObject*> m_Sounds;
    CSoundLoadingProgressHandler* m_pLoadingHandler = nullptr;
    float m_fWorldScale = 1.0f;
};
