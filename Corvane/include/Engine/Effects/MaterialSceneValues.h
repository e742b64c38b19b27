// What the material passes read of the scene graph, which this room knows only through the
// interface below: the lights a scene light list placed on the device this frame, and the current
// camera. The scene graph registers its values when it applies a camera or a light list; until a
// source is registered there are no lights and no camera.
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

class IMaterialSceneValues
{
public:
    // The lights the list placed on the device at its last Apply, in slot order (none for null).
    virtual void GetPassLights(const CSceneLights* lights, std::vector<SPassLight>& out) const = 0;
    // The current camera's world position; false when there is no current camera.
    virtual bool GetCurrentCameraPosition(D3DXVECTOR3& position) const = 0;

protected:
    ~IMaterialSceneValues() = default;
};

// The source lives for the process (or until the next call); null takes it away. Answers the source
// registered before.
const IMaterialSceneValues* SetMaterialSceneValues(const IMaterialSceneValues* values);

// The registered source's answers: no lights and no camera while none is registered.
void GetPassLights(const CSceneLights* lights, std::vector<SPassLight>& out);
bool GetCurrentCameraPosition(D3DXVECTOR3& position);
