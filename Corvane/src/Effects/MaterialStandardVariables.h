// The engine's standard variables: the names an effect declares to receive transformation matrices,
// the camera, fog, ambient, light, time and a few fixed values before each pass. One table holds
// every name with its id and its writer; a material keeps the entries its technique uses and writes
// them with this pass's values.
#pragma once

#include "Engine/Effects/EffectVariable.h"
#include "Engine/Effects/MaterialSceneValues.h"

#include <d3d9.h>
#include <d3dx9math.h>

#include <cstdint>
#include <vector>

class CDeviceManager;

// Everything one update of a material's standard variables reads.
struct SStandardValues
{
    CDeviceManager* pManager;
    IDirect3DDevice9* pDevice;
    D3DXMATRIX World;
    D3DXMATRIX View;
    D3DXMATRIX Projection;
    // The lights on the device this frame (L), and the first enabled device light slot's record.
    const std::vector<SPassLight>* pLights;
    bool bHasDeviceLight;
    D3DLIGHT9 FirstDeviceLight;
    // The device's current material (M) and the ambient render state as a colour (G).
    D3DMATERIAL9 DeviceMaterial;
    D3DXCOLOR AmbientColor;
    // The device light slot of the pass, or -1.
    int32_t iLightSlot;
    bool bOmniPass;
    DWORD uTextureFactor;
    bool bEnvironmentCube;
    bool bSpecularCube;
    float fTime;
    // The scratch array of the variable being written (array-valued light variables point into it).
    std::vector<D3DXVECTOR4>* pRows;
};

struct SStandardVariable
{
    const char* pName;
    int32_t iId;
    void (*Write)(const SStandardValues& values, EffectVariable& variable);
};

// In name order.
const std::vector<const SStandardVariable*>& GetStandardVariablesByName();
// Null for an id without a name (19) or out of range.
const SStandardVariable* FindStandardVariable(int32_t id);

// a / b, or 0 when the quotient would not be a finite float.
float SafeQuotient(double a, double b);
// The inverse, or the identity for a matrix without one.
D3DXMATRIX SafeInverse(const D3DXMATRIX& matrix);
// The four values the light shaders take for attenuation: (-1 / r, -1 / s, r / s + 1,
// 1 / (r / s + 1)), every quotient guarded.
D3DXVECTOR4 ShaderLightParameters(float range, float smooth);
// (Attenuation0, Attenuation1, Attenuation2, 0.04 / Attenuation1).
D3DXVECTOR4 LightRangeValues(const D3DLIGHT9& light);
// (1 / (end - start), end, 0, 0) of the linear fog.
D3DXVECTOR4 FogLinearParameters(float fogStart, float fogEnd);

// The light variables' writers (MaterialLightVariables.cpp).
void WriteLightPosition(const SStandardValues& values, EffectVariable& variable);
void WriteLightRangeValues(const SStandardValues& values, EffectVariable& variable);
void WriteLightMaterialAmbient(const SStandardValues& values, EffectVariable& variable);
void WriteLightMaterialDiffuse(const SStandardValues& values, EffectVariable& variable);
void WriteLightMaterialSpecular(const SStandardValues& values, EffectVariable& variable);
void WriteLightRange(const SStandardValues& values, EffectVariable& variable);
void WriteLightDirection(const SStandardValues& values, EffectVariable& variable);
void WriteShaderLightParameters(const SStandardValues& values, EffectVariable& variable);
