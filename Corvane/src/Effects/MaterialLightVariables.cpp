// The light variables among the standard variables. A variable the description declares as a
// float4 array receives one entry per light (padded to its declared size where the shaders read
// every entry); any other receives the first device light's values, or in per-light (OmniPass)
// drawing the values of the pass's light. Array variables point into the material's scratch arrays,
// one per variable, sized to hold what is asked of them.
#include "MaterialStandardVariables.h"

#include <algorithm>
#include <limits>

namespace
{
// Coordinate given to x, y and z of every position-array entry past the last light, with w 0; it
// is the largest finite float.
constexpr float kFarAway = std::numeric_limits<float>::max();
// The specular of the fixed single-light form is brightened to match the per-light passes.
constexpr float kScalarSpecularBoost = 3.3f;

// Array variables are those of type TVVectorArray; every writer below branches on this first and
// returns after the array write.
bool IsArray(const EffectVariable& variable)
{
    return variable.GetType() == TVVectorArray;
}

uint32_t LightCount(const SStandardValues& v)
{
    // Size of the list pLights points to; pLights is dereferenced unchecked, so it must be set.
    // The cast keeps every loop bound below in uint32_t.
    return static_cast<uint32_t>(v.pLights->size());
}

const SPassLight& LightAt(const SStandardValues& v, size_t index)
{
    // No bounds check: callers keep index below LightCount, the array loops by their bound and
    // PassLight by its test.
    return (*v.pLights)[index];
}

// The variable's scratch array with room for at least count entries, all zero.
std::vector<D3DXVECTOR4>& Scratch(const SStandardValues& v, uint32_t count)
{
    std::vector<D3DXVECTOR4>& rows = *v.pRows;
    // assign discards what an earlier write left and zeroes every entry, so entries the caller
    // skips stay zero. The floor of 1 turns a request for 0 entries into one zero row.
    rows.assign(std::max<size_t>(count, 1), D3DXVECTOR4(0, 0, 0, 0));
    return rows;
}

// The pass's light in per-light drawing: the light of the device slot, when the list has it.
const SPassLight* PassLight(const SStandardValues& v)
{
    // A negative iLightSlot, or one at or past the list's size, gives nullptr, and the scalar
    // writers using this then leave their variable unchanged. Example: slot 2 with two lights
    // gives nullptr.
    if (v.iLightSlot < 0 || static_cast<uint32_t>(v.iLightSlot) >= LightCount(v))
        return nullptr;
    return &LightAt(v, static_cast<size_t>(v.iLightSlot));
}

D3DXVECTOR4 Product(const D3DCOLORVALUE& a, const D3DCOLORVALUE& b, float w)
{
    // Componentwise product of red, green and blue; the caller picks w.
    return D3DXVECTOR4(a.r * b.r, a.g * b.g, a.b * b.b, w);
}

D3DXVECTOR4 AmbientTerm(const SStandardValues& v, const D3DCOLORVALUE& lightAmbient)
{
    const D3DCOLORVALUE& m = v.DeviceMaterial.Ambient;
    const D3DXCOLOR& g = v.AmbientColor;
    // Each channel is material ambient times light ambient plus global ambient times material
    // ambient, with w 0. Example: material 0.5, light 0.2 and global 0.4 give 0.5 * 0.2 + 0.4 *
    // 0.5 = 0.3.
    return D3DXVECTOR4(m.r * lightAmbient.r + g.r * m.r, m.g * lightAmbient.g + g.g * m.g,
                       m.b * lightAmbient.b + g.b * m.b, 0);
}

D3DXVECTOR4 SpecularTerm(const D3DCOLORVALUE& material, const D3DCOLORVALUE& light, float scale)
{
    // Unlike Product, alpha is multiplied and scaled too.
    return D3DXVECTOR4(material.r * light.r * scale, material.g * light.g * scale, material.b * light.b * scale,
                       material.a * light.a * scale);
}
}  // namespace

void WriteLightPosition(const SStandardValues& v, EffectVariable& out)
{
    if (IsArray(out))
    {
        // Every declared entry is written, lights first and then kFarAway. Example: size 4 with
        // two lights gives two WorldTranslation values, then two far-away entries.
        const uint32_t size = out.GetArraySize();
        std::vector<D3DXVECTOR4>& rows = Scratch(v, size);
        for (uint32_t i = 0; i < size; ++i)
            rows[i] = i < LightCount(v) ? LightAt(v, i).WorldTranslation : D3DXVECTOR4(kFarAway, kFarAway, kFarAway, 0);
        out.SetVectorArray(rows.data(), size);
        return;
    }
    // The scalar form is written only outside OmniPass and only with a device light, from the
    // record's Position with w 0. Otherwise the variable keeps its previous value.
    if (!v.bOmniPass && v.bHasDeviceLight)
    {
        const D3DVECTOR& position = v.FirstDeviceLight.Position;
        out.SetVector(D3DXVECTOR4(position.x, position.y, position.z, 0));
    }
}

void WriteLightRangeValues(const SStandardValues& v, EffectVariable& out)
{
    if (IsArray(out))
    {
        const uint32_t count = LightCount(v);
        // There is room for the larger of light count and declared size, so the loop can write
        // every light. Count, not the declared size, goes to SetVectorArray. The test with two
        // lights and a declared size of 1 expects one stored entry.
        std::vector<D3DXVECTOR4>& rows = Scratch(v, std::max(count, out.GetArraySize()));
        for (uint32_t i = 0; i < count; ++i)
            rows[i] = LightRangeValues(LightAt(v, i).Record);
        out.SetVectorArray(rows.data(), count);
        return;
    }
    if (v.bOmniPass)
        return;
    // Without a light: a constant attenuation of 1, which leaves the shaders' light unattenuated.
    D3DLIGHT9 none{};
    none.Attenuation0 = 1.0f;
    out.SetVector(LightRangeValues(v.bHasDeviceLight ? v.FirstDeviceLight : none));
}

void WriteLightMaterialAmbient(const SStandardValues& v, EffectVariable& out)
{
    if (IsArray(out))
    {
        const uint32_t count = LightCount(v);
        std::vector<D3DXVECTOR4>& rows = Scratch(v, std::max(count, out.GetArraySize()));
        for (uint32_t i = 0; i < count; ++i)
            rows[i] = AmbientTerm(v, LightAt(v, i).Record.Ambient);
        out.SetVectorArray(rows.data(), count);
        return;
    }
    if (v.bOmniPass)
        return;
    // With no device light, the zero light ambient leaves only global ambient times material
    // ambient.
    const D3DCOLORVALUE noLight{0, 0, 0, 0};
    out.SetVector(AmbientTerm(v, v.bHasDeviceLight ? v.FirstDeviceLight.Ambient : noLight));
}

void WriteLightMaterialDiffuse(const SStandardValues& v, EffectVariable& out)
{
    const D3DCOLORVALUE& material = v.DeviceMaterial.Diffuse;
    if (IsArray(out))
    {
        // The full declared size is passed. Lights past it are dropped, and entries past the
        // lights stay all zero, w included, while light entries have w 1.
        const uint32_t size = out.GetArraySize();
        std::vector<D3DXVECTOR4>& rows = Scratch(v, size);
        for (uint32_t i = 0; i < std::min(size, LightCount(v)); ++i)
            rows[i] = Product(material, LightAt(v, i).Record.Diffuse, 1.0f);
        out.SetVectorArray(rows.data(), size);
        return;
    }
    if (v.bOmniPass)
        return;
    // With no device light the value is (0, 0, 0, 1).
    out.SetVector(v.bHasDeviceLight ? Product(material, v.FirstDeviceLight.Diffuse, 1.0f) : D3DXVECTOR4(0, 0, 0, 1));
}

void WriteLightMaterialSpecular(const SStandardValues& v, EffectVariable& out)
{
    const D3DCOLORVALUE& material = v.DeviceMaterial.Specular;
    if (IsArray(out))
    {
        // Only min(declared size, lights) entries are written and passed, so the list sent can be
        // shorter than declared.
        const uint32_t count = std::min(out.GetArraySize(), LightCount(v));
        std::vector<D3DXVECTOR4>& rows = Scratch(v, count);
        for (uint32_t i = 0; i < count; ++i)
            rows[i] = SpecularTerm(material, LightAt(v, i).Record.Specular, 1.0f);
        out.SetVectorArray(rows.data(), count);
        return;
    }
    if (v.bOmniPass)
        return;
    // Without a light there is no highlight.
    const D3DCOLORVALUE noLight{0, 0, 0, 0};
    // Example: material specular 0.5 and light specular 1 give 0.5 * 1 * 3.3 = 1.65 in every
    // component.
    out.SetVector(SpecularTerm(material, v.bHasDeviceLight ? v.FirstDeviceLight.Specular : noLight, kScalarSpecularBoost));
}

void WriteLightRange(const SStandardValues& v, EffectVariable& out)
{
    if (IsArray(out))
    {
        const uint32_t size = out.GetArraySize();
        std::vector<D3DXVECTOR4>& rows = Scratch(v, size);
        for (uint32_t i = 0; i < std::min(size, LightCount(v)); ++i)
        {
            const float range = LightAt(v, i).fShaderRange;
            rows[i] = D3DXVECTOR4(range, range, range, 0);
        }
        out.SetVectorArray(rows.data(), size);
        return;
    }
    // Unlike the writers above, this scalar form ignores bOmniPass. It is written whenever the
    // pass slot names a light in the list, with all four components set to the range.
    if (const SPassLight* const light = PassLight(v))
        out.SetVector(D3DXVECTOR4(light->fShaderRange, light->fShaderRange, light->fShaderRange, light->fShaderRange));
}

void WriteLightDirection(const SStandardValues& v, EffectVariable& out)
{
    if (IsArray(out))
    {
        const uint32_t size = out.GetArraySize();
        std::vector<D3DXVECTOR4>& rows = Scratch(v, size);
        for (uint32_t i = 0; i < std::min(size, LightCount(v)); ++i)
        {
            const D3DXVECTOR3& direction = LightAt(v, i).Direction;
            rows[i] = D3DXVECTOR4(direction.x, direction.y, direction.z, 0);
        }
        out.SetVectorArray(rows.data(), size);
        return;
    }
    if (const SPassLight* const light = PassLight(v))
        out.SetVector(D3DXVECTOR4(light->Direction.x, light->Direction.y, light->Direction.z, 0));
}

void WriteShaderLightParameters(const SStandardValues& v, EffectVariable& out)
{
    if (IsArray(out))
    {
        // Same count rule as the specular array: the smaller of declared size and light count.
        const uint32_t count = std::min(out.GetArraySize(), LightCount(v));
        std::vector<D3DXVECTOR4>& rows = Scratch(v, count);
        for (uint32_t i = 0; i < count; ++i)
            rows[i] = ShaderLightParameters(LightAt(v, i).fShaderRange, LightAt(v, i).fAttenuationSmooth);
        out.SetVectorArray(rows.data(), count);
        return;
    }
    if (const SPassLight* const light = PassLight(v))
        out.SetVector(ShaderLightParameters(light->fShaderRange, light->fAttenuationSmooth));
}
