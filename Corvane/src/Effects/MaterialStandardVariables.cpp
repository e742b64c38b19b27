// The standard variables' table and the writers of the matrices, camera, fog, ambient, time and the
// fixed values. Every matrix variable holds the transpose of the matrix its name says, ready for
// column-major shader registers; render-state values come from the device manager's cache.
#include "MaterialStandardVariables.h"

#include "Engine/Effects/NormalizationCubeMap.h"
#include "Engine/Graphics/DeviceManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace
{
D3DXMATRIX Transposed(const D3DXMATRIX& matrix)
{
    D3DXMATRIX result;
    D3DXMatrixTranspose(&result, &matrix);
    return result;
}

// D3DXCOLOR splits the packed ARGB value into four floats of 0 to 1, each byte over 255, and the
// vector is reordered to r, g, b, a, so 0xFF804020 gives about (0.502, 0.251, 0.125, 1).
D3DXVECTOR4 ColorVector(D3DCOLOR color)
{
    const D3DXCOLOR split(color);
    return D3DXVECTOR4(split.r, split.g, split.b, split.a);
}

// Float render states hold the bits of a float in a DWORD, so the bits are copied, not converted:
// 0x3F800000 reads as 1.0, where a cast would give 1065353216. memcpy reads them without breaking
// the aliasing rules.
float StateFloat(const SStandardValues& values, D3DRENDERSTATETYPE state)
{
    const DWORD bits = values.pManager->GetRenderState(state);
    float value = 0;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

void WriteWorldViewProjection(const SStandardValues& v, EffectVariable& out)
{
    // D3DX multiplies row vectors on the left, so this order takes a point through world first,
    // then view, then projection.
    out.SetMatrix(Transposed(v.World * v.View * v.Projection));
}

void WriteViewProjection(const SStandardValues& v, EffectVariable& out)
{
    out.SetMatrix(Transposed(v.View * v.Projection));
}

void WriteWorldView(const SStandardValues& v, EffectVariable& out)
{
    out.SetMatrix(Transposed(v.World * v.View));
}

void WriteWorld(const SStandardValues& v, EffectVariable& out)
{
    out.SetMatrix(Transposed(v.World));
}

void WriteInverseWorld(const SStandardValues& v, EffectVariable& out)
{
    // A world matrix without an inverse, such as a scale of zero, writes the identity instead of
    // infinities.
    out.SetMatrix(Transposed(SafeInverse(v.World)));
}

void WriteEyePosition(const SStandardValues&, EffectVariable& out)
{
    // Stays at the origin when no scene value source is registered, since the call then returns
    // false without writing; w is 0.
    D3DXVECTOR3 position(0, 0, 0);
    GetCurrentCameraPosition(position);
    out.SetVector(D3DXVECTOR4(position.x, position.y, position.z, 0));
}

void WriteTextureFactor(const SStandardValues& v, EffectVariable& out)
{
    out.SetDWORD(v.uTextureFactor);
}

// The transpose of the inverse transpose is the inverse.
void WriteInverseTransposeWorld(const SStandardValues& v, EffectVariable& out)
{
    out.SetMatrix(SafeInverse(v.World));
}

void WriteNormalizationCubeMap(const SStandardValues&, EffectVariable& out)
{
    // With no cube map available nothing is written, so the variable keeps whatever value it had
    // before.
    if (IDirect3DCubeTexture9* const cube = GetNormalizationCubeMap())
        out.SetTexture(cube);
}

void WriteMaterialDiffuse(const SStandardValues& v, EffectVariable& out)
{
    const D3DCOLORVALUE& diffuse = v.DeviceMaterial.Diffuse;
    out.SetVector(D3DXVECTOR4(diffuse.r, diffuse.g, diffuse.b, diffuse.a));
}

void WriteEnvironmentType(const SStandardValues& v, EffectVariable& out)
{
    out.SetDWORD(v.bEnvironmentCube ? 3 : 2);
}

void WriteInverseTransposeWorldView(const SStandardValues& v, EffectVariable& out)
{
    // As for the world matrix, the inverse alone already is the transpose of the inverse
    // transpose, so no Transposed call is made.
    out.SetMatrix(SafeInverse(v.World * v.View));
}

void WriteSpecularType(const SStandardValues& v, EffectVariable& out)
{
    out.SetDWORD(v.bSpecularCube ? 3 : 2);
}

void WriteInverseTransposeView(const SStandardValues& v, EffectVariable& out)
{
    out.SetMatrix(SafeInverse(v.View));
}

void WriteFogColor(const SStandardValues& v, EffectVariable& out)
{
    out.SetVector(ColorVector(v.pManager->GetRenderState(D3DRS_FOGCOLOR)));
}

void WriteFogDensity(const SStandardValues& v, EffectVariable& out)
{
    const float density = StateFloat(v, D3DRS_FOGDENSITY);
    // The density fills all four components, so a shader may read whichever it likes.
    out.SetVector(D3DXVECTOR4(density, density, density, density));
}

void WriteFogLinearParameters(const SStandardValues& v, EffectVariable& out)
{
    // Start and end are float render states, read by their bits like the density.
    out.SetVector(FogLinearParameters(StateFloat(v, D3DRS_FOGSTART), StateFloat(v, D3DRS_FOGEND)));
}

void WriteAmbient(const SStandardValues& v, EffectVariable& out)
{
    // The packed colour as one DWORD; AmbientColor below writes the same state split into floats.
    out.SetDWORD(v.pManager->GetRenderState(D3DRS_AMBIENT));
}

void WriteAmbientColor(const SStandardValues& v, EffectVariable& out)
{
    out.SetVector(ColorVector(v.pManager->GetRenderState(D3DRS_AMBIENT)));
}

void WriteTime(const SStandardValues& v, EffectVariable& out)
{
    out.SetVector(D3DXVECTOR4(v.fTime, v.fTime, v.fTime, v.fTime));
}

void WriteProjection(const SStandardValues& v, EffectVariable& out)
{
    out.SetMatrix(Transposed(v.Projection));
}

void WriteView(const SStandardValues& v, EffectVariable& out)
{
    out.SetMatrix(Transposed(v.View));
}

void WriteDepthBias(const SStandardValues& v, EffectVariable& out)
{
    // The bias too is a float render state read by its bits; only x carries it.
    out.SetVector(D3DXVECTOR4(StateFloat(v, D3DRS_DEPTHBIAS), 0, 0, 0));
}

void WriteClipPlane(const SStandardValues& v, EffectVariable& out)
{
    D3DXVECTOR4 plane(0, 0, 0, 1);
    // Only plane 0 is read, and only when bit 0 of the enable mask is set and a device is given;
    // otherwise (0, 0, 0, 1) stays, a plane whose dot product with any point of w 1 is 1, so
    // nothing is clipped.
    if ((v.pManager->GetRenderState(D3DRS_CLIPPLANEENABLE) & 1) && v.pDevice)
        v.pDevice->GetClipPlane(0, &plane.x);
    out.SetVector(plane);
}

// Indexed by id; 19 has no name.
constexpr SStandardVariable kStandardVariables[] = {
    {"WorldViewProjectionMatrix", 0, WriteWorldViewProjection},
    {"ViewProjectionMatrix", 1, WriteViewProjection},
    {"WorldViewMatrix", 2, WriteWorldView},
    {"WorldMatrix", 3, WriteWorld},
    {"InverseWorldMatrix", 4, WriteInverseWorld},
    {"EyePosition", 5, WriteEyePosition},
    {"TextureFactor", 6, WriteTextureFactor},
    {"InverseTransposeWorldMatrix", 7, WriteInverseTransposeWorld},
    {"NormalizationCubeMap", 8, WriteNormalizationCubeMap},
    {"LightPosition", 9, WriteLightPosition},
    {"LightRangeValues", 10, WriteLightRangeValues},
    {"LightMaterialAmbient", 11, WriteLightMaterialAmbient},
    {"LightMaterialDiffuse", 12, WriteLightMaterialDiffuse},
    {"LightMaterialSpecular", 13, WriteLightMaterialSpecular},
    {"MaterialDiffuse", 14, WriteMaterialDiffuse},
    {"EnvironmentType", 15, WriteEnvironmentType},
    {"InverseTransposeWorldViewMatrix", 16, WriteInverseTransposeWorldView},
    {"SpecularType", 17, WriteSpecularType},
    {"InverseTransposeViewMatrix", 18, WriteInverseTransposeView},
    {nullptr, 19, nullptr},
    {"FogColor", 20, WriteFogColor},
    {"FogDensity", 21, WriteFogDensity},
    {"FogLinearParameters", 22, WriteFogLinearParameters},
    {"Ambient", 23, WriteAmbient},
    {"AmbientColor", 24, WriteAmbientColor},
    {"LightRange", 25, WriteLightRange},
    {"LightDirection", 26, WriteLightDirection},
    {"ShaderLightParameters", 27, WriteShaderLightParameters},
    {"Time", 28, WriteTime},
    {"ProjectionMatrix", 29, WriteProjection},
    {"ViewMatrix", 30, WriteView},
    {"DepthBias", 31, WriteDepthBias},
    {"ClipPlane", 32, WriteClipPlane},
};
}  // namespace

// Built once, on the first call, from the 33 table entries minus the nameless id 19, so 32
// pointers; strcmp orders by bytes, case-sensitively, so a name sorts before any longer name it
// begins, e.g. Ambient before AmbientColor.
const std::vector<const SStandardVariable*>& GetStandardVariablesByName()
{
    static const std::vector<const SStandardVariable*> byName = [] {
        std::vector<const SStandardVariable*> list;
        for (const SStandardVariable& entry : kStandardVariables)
            if (entry.pName)
                list.push_back(&entry);
        std::sort(list.begin(), list.end(),
                  [](const SStandardVariable* a, const SStandardVariable* b) { return std::strcmp(a->pName, b->pName) < 0; });
        return list;
    }();
    return byName;
}

const SStandardVariable* FindStandardVariable(int32_t id)
{
    // Each entry's iId equals its position in the table, so the id indexes it directly; -1, 33 and
    // 19 all give null.
    if (id < 0 || id >= static_cast<int32_t>(std::size(kStandardVariables)) || !kStandardVariables[id].pName)
        return nullptr;
    return &kStandardVariables[id];
}

float SafeQuotient(double a, double b)
{
    // The division runs in double and is then narrowed, so a quotient too large for a float
    // becomes infinity and is caught here too; SafeQuotient(1, 0) and SafeQuotient(0, 0) both give
    // 0.
    const float quotient = static_cast<float>(a / b);
    return std::isfinite(quotient) ? quotient : 0.0f;
}

D3DXMATRIX SafeInverse(const D3DXMATRIX& matrix)
{
    D3DXMATRIX inverse;
    // D3DXMatrixInverse returns null for a zero determinant; a nearly singular matrix can still
    // give infinities or NaNs, which the loop turns into the identity as well.
    if (!D3DXMatrixInverse(&inverse, nullptr, &matrix))
        return *D3DXMatrixIdentity(&inverse);
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(static_cast<const float*>(inverse)[i]))
            return *D3DXMatrixIdentity(&inverse);
    return inverse;
}

D3DXVECTOR4 ShaderLightParameters(float range, float smooth)
{
    // Range 10 and smooth 2 give ratio 6 and (-0.1, -0.5, 6, about 0.167); smooth 0 gives ratio 0
    // + 1 = 1 and (-0.1, 0, 1, 1).
    const float ratio = SafeQuotient(range, smooth) + 1.0f;
    return D3DXVECTOR4(SafeQuotient(-1.0, range), SafeQuotient(-1.0, smooth), ratio, SafeQuotient(1.0, ratio));
}

D3DXVECTOR4 LightRangeValues(const D3DLIGHT9& light)
{
    // An Attenuation1 of 0.02 gives 2 in w; an Attenuation1 of 0 gives 0.
    return D3DXVECTOR4(light.Attenuation0, light.Attenuation1, light.Attenuation2, SafeQuotient(0.04, light.Attenuation1));
}

D3DXVECTOR4 FogLinearParameters(float fogStart, float fogEnd)
{
    // The difference is taken in double; fog from 10 to 110 gives (0.01, 110, 0, 0), and equal
    // start and end give 0 in x instead of a division by zero.
    return D3DXVECTOR4(SafeQuotient(1.0, static_cast<double>(fogEnd) - fogStart), fogEnd, 0, 0);
}
