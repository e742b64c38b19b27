// The engine's world is Z-up and DirectSound's Y-up: every vector crosses between them with its Y
// and Z exchanged, both ways.
#pragma once

#include <windows.h>
#include <d3dx9math.h>
#include <mmsystem.h>
#include <dsound.h>

inline D3DVECTOR ToDirectSoundAxes(const float* v)
{
    return {v[0], v[2], v[1]};
}

inline D3DXVECTOR3 FromDirectSoundAxes(const D3DVECTOR& v)
{
    return {v.x, v.z, v.y};
}
