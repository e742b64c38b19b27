/*
 * Picks the technique the water material keeps, and moves the water effect's tuning values from
 * the tuning tree into a settings record and on to the technique's variables. The table
 * kEffectKeys drives both reads: each entry links a tuning key to a record member through a
 * pointer-to-member and names the effect variable that needs it. ReadWaterEffectTuning fills the
 * record at set-up, ReadWaterEffectEdit refreshes one member on an edit, and
 * WriteWaterEffectParameters packs the record into vectors and DWORDs, skipping variables the
 * technique lacks. ChooseWaterTechnique first settles the material's pending effect updates, then
 * forces NoBump or NoCubeTex unless the technique is Wrecking.
 */
#include "Water/WaterTechnique.h"

#include "Engine/Effects/Material.h"
#include "Engine/Effects/Technique.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Tuning/TuningControl.h"

#include <d3dx9math.h>

#include <cmath>

const char kWaterEffectName[] = "PondwickDiffuseRefractionBumpSpecular";

namespace
{
const char kNoBumpTechnique[] = "NoBump";
const char kNoCubeTechnique[] = "NoCubeTex";
const char kWreckingTechnique[] = "Wrecking";
// A material re-selects its effect at most this often per choice.
constexpr int kEffectUpdateAttempts = 2;

// One key of the water effect: the value it fills and the effect variable that needs it (none: the
// key is read for every technique).
struct SEffectKey
{
    // The tuning key, and also the path ReadWaterEffectEdit compares against.
    const char* pKey;
    // The record member that receives the key's value.
    float SWaterEffectTuning::*pValue;
    const char* pVariable;
};

// In the order the variables are written; each vector's keys from its last component back, as they
// have always been read (the order missing keys are created in, and a saved control file lists).
using Values = SWaterEffectTuning;
const SEffectKey kEffectKeys[] = {
    {"Water.BumpReflectIntensity", &Values::bumpReflectIntensity, nullptr},
    {"Water.BumpRefractIntensity", &Values::bumpRefractIntensity, nullptr},
    {"BumpRefractIntensityPS14Factor", &Values::bumpRefractIntensityPS14Factor, "BumpRefractIntensityVectorXY"},
    {"Water.RefractPerVertexDisplFactor", &Values::refractPerVertexDisplFactor, "RefractPerVertexParams"},
    {"Water.RefractPerVertexExpansionFactor", &Values::refractPerVertexExpansionFactor, "RefractPerVertexParams"},
    {"Water.RefractPerVertexBottomDepth", &Values::refractPerVertexBottomDepth, "RefractPerVertexParams"},
    {"RefractNoBumpTechLightPosZ", &Values::noBumpLightPosZ, "LightPosForNoBumpTech"},
    {"RefractNoBumpTechLightPosY", &Values::noBumpLightPosY, "LightPosForNoBumpTech"},
    {"RefractNoBumpTechLightPosX", &Values::noBumpLightPosX, "LightPosForNoBumpTech"},
    {"RefractNoBumpTechLightColorB", &Values::noBumpLightColorB, "LightColorForNoBumpTech"},
    {"RefractNoBumpTechLightColorG", &Values::noBumpLightColorG, "LightColorForNoBumpTech"},
    {"RefractNoBumpTechLightColorR", &Values::noBumpLightColorR, "LightColorForNoBumpTech"},
    {"Water.BumpTexCoordDisplSpeedY", &Values::bumpTexCoordDisplSpeedY, "BumpTexCoordDispl"},
    {"Water.BumpTexCoordDisplSpeedX", &Values::bumpTexCoordDisplSpeedX, "BumpTexCoordDispl"},
    {"Water.BumpTexCoordTileY", &Values::bumpTexCoordTileY, "BumpTexCoordTile"},
    {"Water.BumpTexCoordTileX", &Values::bumpTexCoordTileX, "BumpTexCoordTile"},
    {"IceNoPSRefractColorFactor", &Values::iceRefractColorFactor, "RafractColorFactor"},
    {"IceNoPSDiffuseColorFactor", &Values::iceDiffuseColorFactor, "DiffuseColorFactor"},
};

// No technique counts as a mismatch, so callers need not check for null.
bool IsTechnique(Material& material, const char* name)
{
    Technique* const technique = material.GetEffectPart().GetTechnique();
    return technique && technique->GetName() == name;
}

// Setting a technique may mark the material again; it is updated only when marked.
void UpdateWhenMarked(Material& material)
{
    if (material.NeedsUpdate())
        material.UpdateEffect();
}

// The part after the decimal point, truncated toward zero; the product rounded to float.
float Frac(double time, float speed)
{
    const float product = static_cast<float>(time * speed);
    return product - std::trunc(product);
}

// Writers only touch variables the technique's passes read.
class CVariableWriter
{
public:
    // Holds a reference, so the technique must outlive the writer.
    explicit CVariableWriter(Technique& technique) : m_Technique(technique) {}

    bool Has(const char* name) const { return m_Technique.FindVariable(name) != nullptr; }
    void Vector(const char* name, const D3DXVECTOR4& value)
    {
        if (Has(name))
            m_Technique.GetVariable(name)->SetVector(value);
    }
    void Dword(const char* name, DWORD value)
    {
        if (Has(name))
            m_Technique.GetVariable(name)->SetDWORD(value);
    }

private:
    Technique& m_Technique;
};

}  // namespace

uint32_t ColourByte(float value)
{
    if (value >= 1.0f)
        return 255;
    if (value <= 0.0f)
        return 0;
    // 0.5 becomes 127.5 + 0.5 = 128, which is 0x80.
    return static_cast<uint32_t>(value * 255.0f + 0.5f);
}

void ChooseWaterTechnique(Material& material, bool waterQuality, bool bothCubeMaps)
{
    // At most two updates while the material reports one pending, so a material that keeps
    // re-marking itself cannot loop forever.
    for (int attempt = 0; attempt < kEffectUpdateAttempts && material.NeedsUpdate(); ++attempt)
        material.UpdateEffect();
    // Without a technique there is nothing to test or replace.
    if (!material.GetEffectPart().GetTechnique())
        return;
    if (!waterQuality && !IsTechnique(material, kWreckingTechnique))
    {
        material.SetTechnique(kNoBumpTechnique);
        // Settled here because the cube check below reads the technique that is current now.
        UpdateWhenMarked(material);
    }
    // Runs after the NoBump choice, so missing a cube map wins when both conditions fail.
    if (!bothCubeMaps && !IsTechnique(material, kWreckingTechnique))
        material.SetTechnique(kNoCubeTechnique);
}

void ReadWaterEffectTuning(const Technique* technique, TuningControl& tuning, SWaterEffectTuning& values)
{
    for (const SEffectKey& key : kEffectKeys)
    {
        // With a null technique, only entries without a variable pass: the two intensities.
        const bool needed = !key.pVariable || (technique && technique->FindVariable(key.pVariable));
        if (needed)
            values.*key.pValue = tuning.ReadValue(key.pKey);
    }
}

bool ReadWaterEffectEdit(const std::string& path, TuningControl& tuning, SWaterEffectTuning& values)
{
    for (const SEffectKey& key : kEffectKeys)
    {
        // Exact comparison with the key; the first match stores its value and ends the search.
        if (path != key.pKey)
            continue;
        values.*key.pValue = tuning.ReadValue(key.pKey);
        return true;
    }
    return false;
}

void WriteWaterEffectParameters(Technique* technique, const SWaterEffectTuning& values, float refractFovFactor,
                                double timeSeconds)
{
    if (!technique)
        return;
    CVariableWriter write(*technique);
    const float refract = values.bumpRefractIntensity;
    const float ps14Refract = refract * values.bumpRefractIntensityPS14Factor;
    write.Vector("BumpReflectIntensity", D3DXVECTOR4(values.bumpReflectIntensity, 0, 0, 0));
    write.Dword("BumpRefractIntensity", FloatState(refract));
    write.Vector("BumpRefractIntensityVectorXY", D3DXVECTOR4(ps14Refract, ps14Refract, 0, 0));
    write.Vector("BumpRefractIntensityVectorXYNegDiv2", D3DXVECTOR4(-refract / 2, -refract / 2, 0, 0));
    // x is the reciprocal of the field-of-view factor, y the negated depth (−25 becomes 25), z is
    // one minus the expansion (1.0017 gives −0.0017), and w is the displacement as read.
    write.Vector("RefractPerVertexParams",
                 D3DXVECTOR4(1.0f / refractFovFactor, -values.refractPerVertexBottomDepth,
                             1.0f - values.refractPerVertexExpansionFactor, values.refractPerVertexDisplFactor));
    write.Vector("LightPosForNoBumpTech",
                 D3DXVECTOR4(values.noBumpLightPosX, values.noBumpLightPosY, values.noBumpLightPosZ, 0));
    write.Vector("LightColorForNoBumpTech",
                 D3DXVECTOR4(values.noBumpLightColorR, values.noBumpLightColorG, values.noBumpLightColorB, 0));
    write.Vector("BumpTexCoordDispl", D3DXVECTOR4(Frac(timeSeconds, values.bumpTexCoordDisplSpeedX),
                                                  Frac(timeSeconds, values.bumpTexCoordDisplSpeedY), 0, 0));
    write.Vector("BumpTexCoordTile", D3DXVECTOR4(values.bumpTexCoordTileX, values.bumpTexCoordTileY, 0, 0));
    // Multiplying by 0x10101 copies the byte into the three low channels over an opaque alpha: 0.5
    // gives 0xFF808080.
    write.Dword("RafractColorFactor", 0xFF000000u + ColourByte(values.iceRefractColorFactor) * 0x10101u);
    // The byte goes into the top channel and the other three are full: 0 gives 0x00FFFFFF.
    write.Dword("DiffuseColorFactor", ColourByte(values.iceDiffuseColorFactor) * 0x1000000u + 0xFFFFFFu);
}
