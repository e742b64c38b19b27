// The drop sounds of a wave emitter over the pond's sound objects, chosen by a least-used random
// selector (any type with AddItem and PickNext over SoundObject pointers):
//   surface.AddWaveEmitter(1.7f, 8.9f, 0.1f, 1.8f,
//                          std::make_unique<CDropSoundObjects<Selector>>(dropSounds));
#pragma once

#include "Water/WaveEmitter.h"

#include "Engine/Sound/SoundObject.h"

#include <vector>

template <typename Selector>
class CDropSoundObjects final : public IDropSounds
{
public:
    // Every sound joins the selector in list order.
    explicit CDropSoundObjects(const std::vector<SoundObject*>& sounds) : m_bEmpty(sounds.empty())
    {
        for (SoundObject* const sound : sounds)
            m_Selector.AddItem(sound);
    }

    bool IsEmpty() const override { return m_bEmpty; }
    SoundObject* PickNext() override { return m_Selector.PickNext(); }
    bool IsPlaying(SoundObject* sound) const override { return sound && sound->IsPlaying(); }
    void PlayOnce(SoundObject* sound) override
    {
        if (sound)
            sound->PlayBuffer(false);
    }

private:
    Selector m_Selector;
    bool m_bEmpty;
};
