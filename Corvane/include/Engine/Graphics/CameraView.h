// What texture and effect code needs of a camera without knowing the scene graph: the view matrix
// it computed at its last view update. Scene cameras implement it.
#pragma once

#include <d3dx9math.h>

class ICameraView
{
public:
    virtual const D3DXMATRIX& GetViewMatrix() const = 0;

protected:
    ~ICameraView() = default;
};
