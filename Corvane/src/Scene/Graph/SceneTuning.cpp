// The scene's tuning parameters: per light its attenuation, shader range and smoothing, switch and
// colour; per material its effect's tunable constants. Every bind applies the current value at
// once, so a value of the control file is in force from registration on.
#include "Engine/Effects/EffectManager.h"
#include "Engine/Effects/Material.h"
#include "Engine/Scene/Graph/Light.h"
#include "Engine/Scene/Graph/Scene.h"
#include "Engine/Scene/Graph/SceneLights.h"
#include "Engine/Storage/MainStorage.h"
#include "Engine/Tuning/TuningControl.h"

#include <algorithm>

namespace
{
// Tuning path components take no blanks or full stops.
std::string SanitizeTuningName(std::string name)
{
    std::replace(name.begin(), name.end(), ' ', '_');
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
}

// A parameter missing from the tree takes the default; either way it is shown and used.
void EnsureParameter(TuningControl& tuning, const std::string& path, float value)
{
    tuning.GetValueRecordWithDefault(path, value)->m_bUsed = true;
}

void RegisterLight(TuningControl& tuning, const std::string& prefix, Light& light)
{
    const std::string p = prefix + SanitizeTuningName(light.GetName()) + ".";
    const D3DLIGHT9 record = light.GetRecord();
    EnsureParameter(tuning, p + "AttenuationConst", record.Attenuation0);
    EnsureParameter(tuning, p + "AttenuationLinear", record.Attenuation1);
    EnsureParameter(tuning, p + "AttenuationQuadratic", record.Attenuation2);
    EnsureParameter(tuning, p + "Range", light.GetInfluenceRange());
    EnsureParameter(tuning, p + "Enable", 1.0f);
    Light* const target = &light;
    tuning.BindCallback3(p + "AttenuationConst", p + "AttenuationLinear", p + "AttenuationQuadratic",
                         [target](float c, float l, float q) { target->SetAttenuation(c, l, q); });
    tuning.BindCallback(p + "Range", [target](float v) { target->SetInfluenceRange(v); });
    tuning.BindCallback(p + "ShaderAttenuationSmooth", [target](float v) { target->SetAttenuationSmooth(v); });
    tuning.BindCallback(p + "Enable", [target](float v) {
        if (v > 0.5f)
            target->Enable();
        else
            target->Disable();
    });
    const std::string c = p + "Color";
    EnsureParameter(tuning, c + ".r", record.Diffuse.r);
    EnsureParameter(tuning, c + ".g", record.Diffuse.g);
    EnsureParameter(tuning, c + ".b", record.Diffuse.b);
    tuning.BindCallback3(c + ".r", c + ".g", c + ".b", [target](float r, float g, float b) {
        target->SetDiffuse(r, g, b);
        target->SetSpecular(r, g, b);
    });
}
}  // namespace

void Scene::RegisterTuning(TuningControl* tuning, const std::string& prefix)
{
    // Behind every material of the load in the library's observer list.
    if (EffectManager* const library = EffectManager::GetInstance(Storage::GetMainStorage()))
    {
        library->RemoveObserver(this);
        library->AddObserver(this);
    }
    m_pTuning = tuning;
    RegisterLightTuning(prefix, tuning);
    RegisterMaterialTuning(prefix, tuning);
}

void Scene::RegisterLightTuning(const std::string& prefix, TuningControl* tuning)
{
    for (Light* const light : m_pLights->GetLights())
        RegisterLight(*tuning, prefix, *light);
}

void Scene::RegisterMaterialTuning(const std::string& prefix, TuningControl* tuning)
{
    for (const auto& [name, material] : m_Materials)
        material->RegisterTuningVariables(*tuning, prefix + "Materials." + SanitizeTuningName(name) + ".");
    tuning->AddPathAlias(".*Materials\\.[Bb]ump_(.+?)_.+\\.(.+)", "BumpMaterials.\\1.\\2");
}

void Scene::OnEffectUpdated(const std::weak_ptr<Effect>&)
{
    if (!m_pTuning)
        return;
    m_pTuning->ApplyAllBindings();
    RegisterMaterialTuning("Scene.", m_pTuning);
}
