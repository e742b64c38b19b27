// Something a sound can follow: whatever reports a world position (engine axes, Z up) each time it
// is asked. A sound attached to one takes its position every frame (SoundObject::AttachObject).
#pragma once

#include <d3dx9math.h>

class ISoundPositionSource
{
public:
    virtual const D3DXVECTOR3* GetWorldPosition() = 0;

protected:
    ~ISoundPositionSource() = default;
};
