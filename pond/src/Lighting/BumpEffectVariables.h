// The shading values of one fish or dragonfly material drawn with the "CookTorrance" effect, fed
// from the tuning tree so that the tuning panel edits them live. Each of the effect's shading
// variables the material's technique reads is bound once to its tuning key (or to the three keys of
// a colour): prefix + ".Roughness", prefix + ".DiffuseColor.r/g/b" and so on, with "Ambient.r/g/b"
// shared by every material. When an effect is loaded again the object takes the new technique's
// variables and gives them the current values; the keys stay bound once.
//   auto shading = std::make_shared<CBumpEffectVariables>(material, &tuning, "CookTorrance.Fish");
//   ...
//   shading.reset();   // before the scene and its materials go; later edits reach nothing
#pragma once

#include "Engine/Effects/EffectUpdateObserver.h"
#include "Engine/Effects/EffectVariable.h"

#include <array>
#include <memory>
#include <string>

class Material;
class Technique;
class TuningControl;

class CBumpEffectVariables : public EffectUpdateObserver
{
public:
    // Chooses the material's effect when it is marked for that, takes its technique's variables
    // and binds them to the tuning keys under the prefix. The material and the tuning tree are
    // borrowed.
    CBumpEffectVariables(Material* material, TuningControl* tuning, const std::string& prefix);
    CBumpEffectVariables(const CBumpEffectVariables&) = delete;
    CBumpEffectVariables& operator=(const CBumpEffectVariables&) = delete;
    ~CBumpEffectVariables() override;

    // Takes the technique's variable of every shading name it reads; a name it lacks keeps what
    // was taken before. Nothing without a technique.
    void PushValues(Technique* technique);
    // Binds every key of a held variable that is not bound yet (the binding writes the current
    // value at once) and writes the current values into the variables of keys bound before.
    void BindTuning(TuningControl* tuning, const std::string& prefix);
    // The effect argument is not used: the material's technique, whatever it now is, is taken again.
    void OnEffectUpdated(const std::weak_ptr<Effect>& effect) override;

    // (x, x, x, x)
    void SetSpecularPower(float power);
    void SetFresnelPower(float power);
    // (r, g, b, 1)
    void SetDiffuseColor(float r, float g, float b);
    void SetAmbientColor(float r, float g, float b);
    void SetSpecularColor(float r, float g, float b);
    // (x, 0, 0, 0)
    void SetSpecularLevel(float level);
    void SetDiffuseLevel(float level);
    // (x, x squared, 4 x squared, 0)
    void SetRoughness(float roughness);
    // (x, 1 - x, 0, 0), not clamped
    void SetReflectance(float reflectance);

private:
    enum EShadingVariable
    {
        kSpecularPower,
        kFresnelPower,
        kDiffuseColor,
        kAmbientColor,
        kSpecularColor,
        kSpecularLevel,
        kDiffuseLevel,
        kRoughness,
        kReflectance,
        kShadingVariableCount,
    };

    // Writes a float vector into the variable when it holds one that is still undefined or already
    // a vector.
    void Write(EShadingVariable which, const D3DXVECTOR4& value);
    void BindOne(TuningControl& tuning, const std::string& prefix, int which);
    void ApplyCurrentValues(TuningControl& tuning, const std::string& prefix, int which);

    std::array<EffectVariablePtr, kShadingVariableCount> m_Variables;
    std::array<bool, kShadingVariableCount> m_Bound{};
    Material* m_pMaterial;
    TuningControl* m_pTuning;
    std::string m_strPrefix;
    std::weak_ptr<const bool> m_MaterialLifetime;
    // The tuning tree keeps the bindings as long as it lives: they check this before they write.
    std::shared_ptr<const bool> m_pLifetime = std::make_shared<const bool>(true);
};
