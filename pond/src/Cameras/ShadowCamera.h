// What the camera logic asks of the shadow renderer: keep the light camera with the viewer and
// redraw the static shadow maps after a cut. The shadow renderer implements it; without one the
// camera logic simply has nobody to tell.
#pragma once

#include <d3dx9math.h>

class IShadowCamera
{
public:
    virtual void SetCameraPosition(const D3DXVECTOR3& position) = 0;
    virtual void InvalidateStaticShadows() = 0;

protected:
    ~IShadowCamera() = default;
};
