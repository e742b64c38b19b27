// Something a sound can follow: whatever reports a world position (engine axes, Z up) each time it
// is asked; every scene object is one. A sound attached to one takes its position every frame
// (SoundObject::AttachObject).
#pragma once

class ISoundPositionSource
{
public:
    // Three floats x, y, z; null when there is no position to take.
    virtual const float* GetWorldPosition() const = 0;

protected:
    ~ISoundPositionSource() = default;
};
