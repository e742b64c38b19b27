/*
 * Connects tuning controls to single float components of a technique's variables.
 * RegisterComponents walks the technique's variable table and binds one callback for each
 * non-empty parameter name, keyed by the prefix plus that name. Each callback passes the variable
 * name, the component index and the new value to a setter. The material variant guards on the
 * material's lifetime token and goes through SetMaterialVariableComponent; the technique variant
 * writes straight to the technique.
 */
#include "Engine/Effects/MaterialTuning.h"

#include "Engine/Effects/Material.h"
#include "Engine/Effects/Technique.h"
#include "Engine/Tuning/TuningControl.h"

#include <functional>
#include <memory>

namespace
{
using ComponentSetter = std::function<void(const std::string& name, int component, float value)>;

// One binding per named component, in the variable table's order.
void RegisterComponents(const Technique& technique, TuningControl& tuning, const std::string& prefix,
                        const ComponentSetter& set)
{
    for (const auto& entry : technique.GetVariableTable())
    {
        // Copied so each lambda owns its own string after the loop moves on.
        const std::string name = entry.first;
        // ParamNames holds one name per vector component, x to w, and an empty name leaves that
        // component without a control.
        for (int component = 0; component < 4; ++component)
        {
            const std::string& parameter = entry.second.ParamNames[component];
            if (parameter.empty())
                continue;
            // The setter is captured by copy, so the callback keeps working after the caller's
            // temporary lambda is gone; with prefix "Glow." and ParamNames[2] "Intensity", the key
            // "Glow.Intensity" writes component 2.
            tuning.BindCallback(prefix + parameter, [set, name, component](float value) { set(name, component, value); });
        }
    }
}
}  // namespace

void RegisterMaterialTuningVariables(const Technique& technique, Material& material, TuningControl& tuning,
                                     const std::string& prefix)
{
    Material* const target = &material;
    // The tuning tree may outlive the material: an edit after its end reaches nothing.
    const std::weak_ptr<const bool> alive = material.GetLifetime();
    RegisterComponents(technique, tuning, prefix, [target, alive](const std::string& name, int component, float value) {
        if (!alive.expired())
            SetMaterialVariableComponent(*target, name, component, value);
    });
}

void RegisterTechniqueTuningVariables(Technique& technique, TuningControl& tuning, const std::string& prefix)
{
    Technique* const target = &technique;
    RegisterComponents(technique, tuning, prefix, [target](const std::string& name, int component, float value) {
        SetTechniqueVariableComponent(*target, name, component, value);
    });
}

void SetMaterialVariableComponent(Material& material, const std::string& name, int component, float value)
{
    // Refreshes the effect first so the technique fetched below is the material's current one.
    if (material.NeedsUpdate())
        material.UpdateEffect();
    if (Technique* const technique = material.GetEffectPart().GetTechnique())
        SetTechniqueVariableComponent(*technique, name, component, value);
}

void SetTechniqueVariableComponent(Technique& technique, const std::string& name, int component, float value)
{
    // Out-of-range components and undeclared names are ignored, so GetVariable below is only
    // reached for a variable that exists.
    if (component < 0 || component > 3 || !technique.FindVariable(name))
        return;
    EffectVariable& variable = *technique.GetVariable(name);
    // Read, change one element, write back: the other three components keep their values.
    D3DXVECTOR4 vector = variable.GetVector();
    static_cast<float*>(vector)[component] = value;
    variable.SetVector(vector);
}
