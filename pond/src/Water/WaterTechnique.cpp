#include "Water/WaterTechnique.h"

#include "Engine/Effects/Material.h"
#include "Engine/Effects/Technique.h"
#include "Engine/Tuning/TuningControl.h"

#include <d3dx9math.h>

#include <cmath>
#include <cstring>

const char kWaterEffectName[] = "PondwickDiffuseRefractionBumpSpecular";
const char kWaterKeyPrefix[] = "Water";

namespace
{
const char kNoBumpTechnique[] = "NoBump";
const char kNoCubeTechnique[] = "NoCubeTex";
const char kWreckingTechnique[] = "Wrecking";
// A material re-selects its effect at most this often per choice.
constexpr int kEffectUpdateAttempts = 2;


bool IsTechnique(Material& material, const char* name)
{
    Technique* const technique = material.GetEffectPart().GetTechnique();
    return technique && technique->GetName() == name;
}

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

DWORD FloatBits(float value)
{
    DWORD bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
}  // namespace

uint32_t ColourByte(float value)
{
    if (value >= 1.0f)
        return 255;
    if (value <= 0.0f)
        return 0;
    return static_cast<uint32_t>(value * 255.0f + 0.5f);
}

void ChooseWaterTechnique(Material& material, bool waterQuality, bool bothCubeMaps)
{
    for (int attempt = 0; attempt < kEffectUpdateAttempts && material.NeedsUpdate(); ++attempt)
        material.UpdateEffect();
    if (!material.GetEffectPart().GetTechnique())
        return;
    if (!waterQuality && !IsTechnique(material, kWreckingTechnique))
    {
        material.SetTechnique(kNoBumpTechnique);
        UpdateWhenMarked(material);
    }
    if (!bothCubeMaps && !IsTechnique(material, kWreckingTechnique))
        material.SetTechnique(kNoCubeTechnique);
}

void WriteWaterEffectParameters(Technique* technique, const std::string& prefix, TuningControl& tuning,
                                float refractFovFactor, double timeSeconds)
{
    const float reflect = tuning.ReadValue(prefix + ".BumpReflectIntensity");
    const float refract = tuning.ReadValue(prefix + ".BumpRefractIntensity");
    if (!technique)
        return;
    CVariableWriter write(*technique);
    write.Vector("BumpReflectIntensity", D3DXVECTOR4(reflect, 0, 0, 0));
    write.Dword("BumpRefractIntensity", FloatBits(refract));
    if (write.Has("BumpRefractIntensityVectorXY"))
    {
        const float factor = tuning.ReadValue("BumpRefractIntensityPS14Factor");
        write.Vector("BumpRefractIntensityVectorXY", D3DXVECTOR4(refract * factor, refract * factor, 0, 0));
    }
    write.Vector("BumpRefractIntensityVectorXYNegDiv2", D3DXVECTOR4(-refract / 2, -refract / 2, 0, 0));
    if (write.Has("RefractPerVertexParams"))
        write.Vector("RefractPerVertexParams",
                     D3DXVECTOR4(1.0f / refractFovFactor, -tuning.ReadValue(prefix + ".RefractPerVertexBottomDepth"),
                                 1.0f - tuning.ReadValue(prefix + ".RefractPerVertexExpansionFactor"),
                                 tuning.ReadValue(prefix + ".RefractPerVertexDisplFactor")));
    if (write.Has("LightPosForNoBumpTech"))
        write.Vector("LightPosForNoBumpTech",
                     D3DXVECTOR4(tuning.ReadValue("RefractNoBumpTechLightPosX"), tuning.ReadValue("RefractNoBumpTechLightPosY"),
                                 tuning.ReadValue("RefractNoBumpTechLightPosZ"), 0));
    if (write.Has("LightColorForNoBumpTech"))
        write.Vector("LightColorForNoBumpTech", D3DXVECTOR4(tuning.ReadValue("RefractNoBumpTechLightColorR"),
                                                            tuning.ReadValue("RefractNoBumpTechLightColorG"),
                                                            tuning.ReadValue("RefractNoBumpTechLightColorB"), 0));
    const bool water = prefix == kWaterKeyPrefix;
    if (write.Has("BumpTexCoordDispl"))
        write.Vector("BumpTexCoordDispl",
                     water ? D3DXVECTOR4(Frac(timeSeconds, tuning.ReadValue(prefix + ".BumpTexCoordDisplSpeedX")),
                                         Frac(timeSeconds, tuning.ReadValue(prefix + ".BumpTexCoordDisplSpeedY")), 0, 0)
                           : D3DXVECTOR4(0, 0, 0, 0));
    if (write.Has("BumpTexCoordTile"))
        write.Vector("BumpTexCoordTile", water ? D3DXVECTOR4(tuning.ReadValue(prefix + ".BumpTexCoordTileX"),
                                                             tuning.ReadValue(prefix + ".BumpTexCoordTileY"), 0, 0)
                                               : D3DXVECTOR4(1, 1, 0, 0));
    if (write.Has("RafractColorFactor"))
        write.Dword("RafractColorFactor", 0xFF000000u + ColourByte(tuning.ReadValue("IceNoPSRefractColorFactor")) * 0x10101u);
    if (write.Has("DiffuseColorFactor"))
        write.Dword("DiffuseColorFactor", ColourByte(tuning.ReadValue("IceNoPSDiffuseColorFactor")) * 0x1000000u + 0xFFFFFFu);
}
