// How a material brings its effect up to date: the diffuse mix mode of its metadata, the expansion
// and compile of meta effects (shared through the library's cache), the named integer overrides,
// technique switching and the reaction to a reloaded effect. The library lookup and the technique's
// preparation are the effect part's (MaterialEffectSelection.cpp).
#include "Engine/Effects/Material.h"

#include "Engine/Effects/EffectManager.h"
#include "Engine/Effects/MaterialTuning.h"
#include "Engine/Storage/MainStorage.h"
#include "Engine/Utils/Log.h"

#include <nlohmann/json.hpp>

#include <windows.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <set>

namespace
{
constexpr const char* kMixFamilyName = "MatDiffMix";
constexpr const char* kMixFamilyPattern = "MatDiffMix.*";
constexpr const char* kMixTypeOverride = "MatDiffMixType";
constexpr const char* kMixIndexOverride = "MatDiffMixIndex";
constexpr const char* kDumpFolder = "CompiledMetaEffects";
// A variable the Lua code reads and the material has no value for reads as 3 when it becomes one.
constexpr DWORD kUnboundMetaVariableValue = 3;
// Each round of an expansion gives the names read for the first time values; Lua code that keeps
// reading new names would never finish.
constexpr int kMaxExpansionRounds = 64;

bool g_bDumpCompiledMetaEffects = false;

const std::map<std::string, int32_t>& DiffuseMixModes()
{
    static const std::map<std::string, int32_t> modes = {
        {"MULTIPLY", 1}, {"OVERLAY", 2}, {"ADD", 3}, {"COLOR", 4}, {"SCREEN", 5},
    };
    return modes;
}

EffectManager* Library()
{
    return EffectManager::GetInstance(Storage::GetMainStorage());
}

// A file name made of the effect name: letters, digits, "_", "-" and inner dots; anything else
// (path separators, drive colons, a leading dot) becomes "_".
std::string DumpFileName(const std::string& effectName)
{
    std::string name = effectName.empty() ? "_" : effectName;
    for (size_t i = 0; i < name.size(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        const bool kept = std::isalnum(c) || c == '_' || c == '-' || (c == '.' && i > 0);
        if (!kept)
            name[i] = '_';
    }
    return name;
}

// The mode and index of the metadata; false (logged) when a value has the wrong type.
bool ReadDiffuseMix(const nlohmann::json& metadata, const std::string& materialName, int32_t& mode, int32_t& index)
{
    const nlohmann::json& modeValue = metadata["diffuseMixMode"];
    if (!modeValue.is_string())
    {
        // An object or array is named by its kind: its text may be as long as the scene pack allows.
        const std::string shown = modeValue.is_structured() ? modeValue.type_name() : modeValue.dump();
        LogPrint(GlobalLog, "Error: Unknown color mix mode: %s in material %s.\n", shown.c_str(), materialName.c_str());
        return false;
    }
    const std::string modeName = modeValue.get<std::string>();
    const auto found = DiffuseMixModes().find(modeName);
    if (found == DiffuseMixModes().end())
        LogPrint(GlobalLog, "Error: Unknown color mix mode: %s in material %s.\n", modeName.c_str(), materialName.c_str());
    mode = found == DiffuseMixModes().end() ? 1 : found->second;

    index = 0;
    if (!metadata.contains("diffuseMixIndex"))
        return true;
    const nlohmann::json& indexValue = metadata["diffuseMixIndex"];
    if (indexValue.is_number_float())
    {
        const double value = indexValue.get<double>();
        if (!(std::fabs(value) < static_cast<double>(std::numeric_limits<int32_t>::max())))
        {
            LogPrint(GlobalLog, "Error: diffuseMixIndex %s out of range in material %s.\n", indexValue.dump().c_str(),
                     materialName.c_str());
            return false;
        }
    }
    try
    {
        index = indexValue.get<int32_t>();
    }
    catch (const nlohmann::json::exception& error)
    {
        LogPrint(GlobalLog, "Error: %s in material %s.\n", error.what(), materialName.c_str());
        return false;
    }
    return true;
}
}  // namespace

void Material::SetDumpCompiledMetaEffects(bool dump)
{
    g_bDumpCompiledMetaEffects = dump;
}

void Material::UpdateEffect()
{
    m_Effect.TakeDevice();
    m_Effect.SelectEffect();
    ApplyDiffuseMixMode();
    // A meta effect whose expansion the loader refuses is listed no more, and the next effect of the
    // pattern takes its place; finding the same file again ends the search.
    while (!CompileMetaEffect())
    {
        const std::string refused = m_Effect.GetEffect().GetFileName();
        if (!m_Effect.SelectEffect() || m_Effect.GetEffect().GetFileName() == refused)
            break;
    }
    m_Effect.PrepareTechnique();
    m_bDirty = false;
}

void Material::ApplyDiffuseMixMode()
{
    if (!m_pMetadata || !m_pMetadata->is_object() || !m_pMetadata->contains("diffuseMixMode"))
        return;
    int32_t mode = 1;
    int32_t index = 0;
    if (!ReadDiffuseMix(*m_pMetadata, m_strName, mode, index))
    {
        // Logged once; the material goes on as if it had no metadata.
        m_pMetadata.reset();
        return;
    }
    if (m_Effect.GetEffect().GetName().find(kMixFamilyName) == std::string::npos)
    {
        m_Effect.SetEffectName(kMixFamilyPattern);
        m_Effect.TakeDevice();
        m_Effect.SelectEffect();
    }
    MarkMetaOverride(kMixTypeOverride);
    MarkMetaOverride(kMixIndexOverride);
    SetVariableOverride(kMixTypeOverride, mode);
    SetVariableOverride(kMixIndexOverride, index);
}

VariableOverride& Material::MarkMetaOverride(const std::string& name)
{
    VariableOverride& entry = m_Overrides[name];
    entry.bMeta = true;
    return entry;
}

void Material::ResetMetaBindings()
{
    m_MetaVariables.clear();
    m_Effect.ClearTrackedChannels();
    for (auto& entry : m_Overrides)
        entry.second.bMeta = false;
    m_Effect.ClearEffectChanged();
}

// False only when the expansion of a meta effect was refused.
bool Material::CompileMetaEffect()
{
    Effect& effect = m_Effect.GetEffect();
    if (!effect.IsMeta())
    {
        m_Overrides.clear();
        return true;
    }
    if (m_Effect.IsEffectChanged())
        ResetMetaBindings();
    if (!effect.GetMetaText()->IsUpdated())
    {
        effect.ClearCompiled();
        ExpandMetaText();
    }
    if (g_bDumpCompiledMetaEffects)
        DumpExpandedMetaText();
    if (effect.IsCompiled())
        return true;

    std::map<std::string, int32_t> values;
    for (const auto& entry : m_MetaVariables)
        if (entry.second)
            values[entry.first] = *entry.second;
    EffectManager* const library = Library();
    const bool compiled = library ? library->CompileMetaEffect(effect, values) : effect.CompileExpanded();
    m_Effect.ClearReady();
    return compiled;
}

void Material::ExpandMetaText()
{
    Effect& effect = m_Effect.GetEffect();
    CLuaMetaText& text = *effect.GetMetaText();
    CMetaTextState::GetInstance()->SetName(effect.GetFileName());
    for (int round = 0;; ++round)
    {
        const std::set<std::string> accessed = text.Update(&m_MetaVariables);
        if (accessed.empty())
            return;
        if (round == kMaxExpansionRounds)
        {
            LogPrint(GlobalLog, "Error: meta effect %s of material %s keeps reading new variables\n",
                     effect.GetName().c_str(), m_strName.c_str());
            return;
        }
        for (const std::string& name : accessed)
        {
            VariableOverride& record = MarkMetaOverride(name);
            auto& entry = *m_MetaVariables.emplace(name, nullptr).first;
            if (m_Effect.BindTexCoordVariable(entry))
                continue;
            if (record.pVariable && record.pVariable->GetType() == TVUndefined)
                record.pVariable->SetDWORD(kUnboundMetaVariableValue);
            entry.second = &record.iValue;
        }
    }
}

void Material::DumpExpandedMetaText() const
{
    // The folder may exist already.
    CreateDirectoryA(kDumpFolder, nullptr);
    const Effect& effect = m_Effect.GetEffect();
    const std::string path = std::string(kDumpFolder) + "\\" + DumpFileName(effect.GetName()) + ".xml";
    FILE* const file = std::fopen(path.c_str(), "wb");
    if (!file)
        return;
    const std::string& text = effect.GetMetaText()->GetResult();
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

bool Material::SetTechnique(const char* name)
{
    return m_Effect.SetTechnique(name);
}

Technique* Material::GetTechnique()
{
    if (m_bDirty)
        UpdateEffect();
    return m_Effect.IsReady() ? m_Effect.GetTechnique() : nullptr;
}

Technique* Material::GetAmbientTechnique()
{
    if (m_bDirty)
        UpdateEffect();
    return m_Effect.IsReady() ? &m_Effect.GetAmbientTechnique() : nullptr;
}

void Material::SetVariableOverride(const char* name, int32_t value)
{
    VariableOverride& entry = m_Overrides[name ? name : ""];
    const int32_t old = entry.iValue;
    entry.iValue = value;
    if (!entry.bMeta || old == value)
        return;
    m_bDirty = true;
    if (!entry.pVariable)
        entry.pVariable = std::make_shared<EffectVariable>("", "");
}

void Material::ApplyVariableOverrides()
{
    // An update may drop the overrides (a plain effect keeps none), so it runs before the walk.
    if (m_bDirty)
        UpdateEffect();
    Technique* const technique = m_Effect.IsReady() ? m_Effect.GetTechnique() : nullptr;
    for (auto& entry : m_Overrides)
    {
        VariableOverride& record = entry.second;
        if (!record.pVariable && technique)
            record.pVariable = technique->GetVariable(entry.first);
        if (record.pVariable)
            record.pVariable->SetDWORD(static_cast<DWORD>(record.iValue));
    }
}

void Material::OnEffectUpdated(const std::weak_ptr<Effect>& effect)
{
    const std::shared_ptr<Effect> updated = effect.lock();
    if (!updated)
        return;
    const std::string& name = updated->GetName();
    if (name != m_Effect.GetEffect().GetName() && name != m_Effect.GetAmbientEffectFoundName())
        return;
    m_bDirty = true;
    for (auto& entry : m_Overrides)
        entry.second.pVariable.reset();
}

void Material::RegisterTuningVariables(TuningControl& tuning, const std::string& prefix)
{
    if (m_bDirty)
        UpdateEffect();
    if (m_Effect.IsReady() && m_Effect.GetTechnique())
        RegisterMaterialTuningVariables(*m_Effect.GetTechnique(), *this, tuning, prefix);
}
