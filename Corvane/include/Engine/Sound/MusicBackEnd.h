// What a music track plays through: a static sound, a DirectShow graph, an Ogg stream or a stream
// of the outside audio library. The track maps its volume into its range before it reaches the
// back-end; the back-end keeps its own mute state. Destroying a back-end stops its sound.
#pragma once

#include <cstdint>

class IMusicBackEnd
{
public:
    virtual ~IMusicBackEnd() = default;

    virtual void Play(bool looped) = 0;
    virtual void Stop() = 0;
    virtual void SetVolume(uint32_t percent) = 0;
    virtual bool IsPlaying() = 0;
    virtual void ToggleMute() = 0;
    // Seconds.
    virtual float GetPosition() = 0;
    virtual float GetDuration() = 0;
};
