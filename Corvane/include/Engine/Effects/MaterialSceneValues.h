// What the material passes read of the scene graph, which this room knows only by name: the lights
// a scene light list placed on the device this frame, and the current camera. The scene graph
// defines these functions.
#pragma once

#include <d3d9.h>
#include <d3dx9math.h>

#include <vector>

class CSceneLights;

// One light as the shader variables see it.
struct SPassLight
{
    D3DLIGHT9 Record;
    // The translation row of the light's world matrix.
    D3DXVECTOR4 WorldTranslation;
    D3DXVECTOR3 Direction;
    // The distance the shaders light up to, and over which they smooth the attenuation's end.
    float fShaderRange;
    float fAttenuationSmooth;
};

// The lights the list placed on the device at its last Apply, in slot order (none for null).
void GetPassLights(const CSceneLights* lights, std::vector<SPassLight>& out);
// The current camera's world position; false when there is no current camera.
bool GetCurrentCameraPosition(D3DXVECTOR3& position);
