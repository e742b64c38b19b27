// One random source of drops on the water: every while (a random span between MinTime and MaxTime
// seconds) a drop of a random size between MinSize and MaxSize falls at a random place of the
// current grid, with one of its sounds when it has some.
#pragma once

#include <memory>

class SoundObject;

// The sounds of one emitter's drops. The water asks for the next one by the emitter's fair choice
// and picks again while the one it got is still playing; the pond backs it with its sound objects
// (DropSoundObjects.h), tests with a script.
class IDropSounds
{
public:
    virtual ~IDropSounds() = default;

    virtual bool IsEmpty() const = 0;
    virtual SoundObject* PickNext() = 0;
    // A sound without a buffer never plays.
    virtual bool IsPlaying(SoundObject* sound) const = 0;
    // Once, not looped.
    virtual void PlayOnce(SoundObject* sound) = 0;
};

struct WaveEmitter
{
    float MinSize = 0;
    float MaxSize = 0;
    float MinTime = 0;
    float MaxTime = 0;
    // On the emitter clock of the water.
    float NextTime = 0;
    // Null: the drops fall silently.
    std::unique_ptr<IDropSounds> Sounds;
};
