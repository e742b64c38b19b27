/*
 * Links a material's shading effect variables to tuning keys. The constructor fetches, through
 * PushValues, each variable the material's technique has. BindTuning then binds one callback per
 * found variable, keyed by the material prefix plus a suffix, or by the shared "Ambient" colour.
 * When the effect changes, OnEffectUpdated fetches the variables again; keys already bound are not
 * rebound, they only get their current tuning values. Each callback checks a weak copy of
 * m_pLifetime and does nothing once it has expired, and each setter packs its value into a vector
 * through Write.
 */
#include "BumpEffectVariables.h"

#include "Engine/Effects/Material.h"
#include "Engine/Effects/Technique.h"
#include "Engine/Tuning/TuningControl.h"

namespace
{
using OneValue = void (CBumpEffectVariables::*)(float);
using ThreeValues = void (CBumpEffectVariables::*)(float, float, float);

// In the order of the object's variables. A colour binds its key + ".r", ".g" and ".b"; a shared key
// has no material prefix.
struct SShadingRecord
{
    const char* pName;
    const char* pKey;
    bool bShared;
    OneValue pSetOne;
    ThreeValues pSetThree;
};

constexpr SShadingRecord kShading[] = {
    {"SpecularPower", ".SpecularPower", false, &CBumpEffectVariables::SetSpecularPower, nullptr},
    {"FresnelPower", ".FresnelPower", false, &CBumpEffectVariables::SetFresnelPower, nullptr},
    {"DiffuseColor", ".DiffuseColor", false, nullptr, &CBumpEffectVariables::SetDiffuseColor},
    {"AmbientColor", "Ambient", true, nullptr, &CBumpEffectVariables::SetAmbientColor},
    {"SpecularColor", ".SpecularColor", false, nullptr, &CBumpEffectVariables::SetSpecularColor},
    {"SpecularLevel", ".SpecularLevel", false, &CBumpEffectVariables::SetSpecularLevel, nullptr},
    {"DiffuseLevel", ".DiffuseLevel", false, &CBumpEffectVariables::SetDiffuseLevel, nullptr},
    {"Roughness", ".Roughness", false, &CBumpEffectVariables::SetRoughness, nullptr},
    {"ReflectanceAtNormalIncidence", ".Reflectance", false, &CBumpEffectVariables::SetReflectance, nullptr},
};

std::string KeyOf(const SShadingRecord& record, const std::string& prefix)
{
    return record.bShared ? record.pKey : prefix + record.pKey;
}
}  // namespace

CBumpEffectVariables::CBumpEffectVariables(Material* material, TuningControl* tuning, const std::string& prefix)
    : m_pMaterial(material), m_pTuning(tuning), m_strPrefix(prefix)
{
    // Row i of kShading must describe variable i, because the loops index by row and the setters
    // by EShadingVariable.
    static_assert(sizeof(kShading) / sizeof(kShading[0]) == kShadingVariableCount, "one record a variable");
    // Without a material nothing is fetched or bound.
    if (!m_pMaterial)
        return;
    m_MaterialLifetime = m_pMaterial->GetLifetime();
    // The effect is updated before the technique is read, so the variables come from the current
    // effect.
    if (m_pMaterial->NeedsUpdate())
        m_pMaterial->UpdateEffect();
    PushValues(m_pMaterial->GetTechnique());
    BindTuning(m_pTuning, m_strPrefix);
}

CBumpEffectVariables::~CBumpEffectVariables() = default;

void CBumpEffectVariables::PushValues(Technique* technique)
{
    if (!technique)
        return;
    for (int i = 0; i < kShadingVariableCount; ++i)
    {
        // FindVariable comes first, so a name the technique lacks leaves that slot as it was.
        if (technique->FindVariable(kShading[i].pName))
            m_Variables[i] = technique->GetVariable(kShading[i].pName);
    }
}

void CBumpEffectVariables::BindTuning(TuningControl* tuning, const std::string& prefix)
{
    if (!tuning)
        return;
    for (int i = 0; i < kShadingVariableCount; ++i)
    {
        if (!m_Variables[i])
            continue;
        // A bound key already has its callback, so the newly fetched variable only needs the
        // current tuning value.
        if (m_Bound[i])
            ApplyCurrentValues(*tuning, prefix, i);
        else
            BindOne(*tuning, prefix, i);
    }
}

void CBumpEffectVariables::BindOne(TuningControl& tuning, const std::string& prefix, int which)
{
    const SShadingRecord& record = kShading[which];
    const std::string key = KeyOf(record, prefix);
    // The weak copy lets a callback that outlives this object see the expiry and skip the call.
    // m_Bound is set before binding.
    const std::weak_ptr<const bool> alive = m_pLifetime;
    m_Bound[which] = true;
    if (record.pSetOne)
    {
        const OneValue set = record.pSetOne;
        tuning.BindCallback(key, [this, alive, set](float value) {
            if (!alive.expired())
                (this->*set)(value);
        });
        return;
    }
    const ThreeValues set = record.pSetThree;
    // With prefix "Fish" this binds "Fish.DiffuseColor.r", ".g" and ".b". The shared ambient
    // colour binds "Ambient.r", ".g" and ".b", the same keys AmbientBindings uses.
    tuning.BindCallback3(key + ".r", key + ".g", key + ".b", [this, alive, set](float r, float g, float b) {
        if (!alive.expired())
            (this->*set)(r, g, b);
    });
}

void CBumpEffectVariables::ApplyCurrentValues(TuningControl& tuning, const std::string& prefix, int which)
{
    const SShadingRecord& record = kShading[which];
    const std::string key = KeyOf(record, prefix);
    if (record.pSetOne)
    {
        (this->*record.pSetOne)(tuning.ReadValue(key));
        return;
    }
    (this->*record.pSetThree)(tuning.ReadValue(key + ".r"), tuning.ReadValue(key + ".g"),
                              tuning.ReadValue(key + ".b"));
}

void CBumpEffectVariables::OnEffectUpdated(const std::weak_ptr<Effect>& /*effect*/)
{
    // An expired lifetime means the material is gone, so m_pMaterial is not touched.
    if (!m_pMaterial || m_MaterialLifetime.expired())
        return;
    if (m_pMaterial->NeedsUpdate())
        m_pMaterial->UpdateEffect();
    PushValues(m_pMaterial->GetTechnique());
    BindTuning(m_pTuning, m_strPrefix);
}

void CBumpEffectVariables::Write(EShadingVariable which, const D3DXVECTOR4& value)
{
    // A variable of another type than a vector keeps its value (the variable's own rule).
    if (m_Variables[which])
        m_Variables[which]->SetVector(value);
}

void CBumpEffectVariables::SetSpecularPower(float power)
{
    // The power is copied into all four components.
    Write(kSpecularPower, D3DXVECTOR4(power, power, power, power));
}

void CBumpEffectVariables::SetFresnelPower(float power)
{
    Write(kFresnelPower, D3DXVECTOR4(power, power, power, power));
}

void CBumpEffectVariables::SetDiffuseColor(float r, float g, float b)
{
    Write(kDiffuseColor, D3DXVECTOR4(r, g, b, 1.0f));
}

void CBumpEffectVariables::SetAmbientColor(float r, float g, float b)
{
    Write(kAmbientColor, D3DXVECTOR4(r, g, b, 1.0f));
}

void CBumpEffectVariables::SetSpecularColor(float r, float g, float b)
{
    Write(kSpecularColor, D3DXVECTOR4(r, g, b, 1.0f));
}

void CBumpEffectVariables::SetSpecularLevel(float level)
{
    // Only x carries the level.
    Write(kSpecularLevel, D3DXVECTOR4(level, 0.0f, 0.0f, 0.0f));
}

void CBumpEffectVariables::SetDiffuseLevel(float level)
{
    Write(kDiffuseLevel, D3DXVECTOR4(level, 0.0f, 0.0f, 0.0f));
}

void CBumpEffectVariables::SetRoughness(float roughness)
{
    // Roughness 0.5 gives (0.5, 0.25, 1.0, 0).
    const float squared = roughness * roughness;
    Write(kRoughness, D3DXVECTOR4(roughness, squared, 4.0f * squared, 0.0f));
}

void CBumpEffectVariables::SetReflectance(float reflectance)
{
    // Reflectance 0.04 gives (0.04, 0.96, 0, 0).
    Write(kReflectance, D3DXVECTOR4(reflectance, 1.0f - reflectance, 0.0f, 0.0f));
}
