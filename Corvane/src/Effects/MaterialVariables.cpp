// How a material's values reach its technique's variables: the map bindings, the standard variables
// it uses, the per-light variables of OmniPass drawing and the ambient effect that draws before the
// light passes. A variable receives a value only when the technique declares one of that name.
#include "Engine/Effects/MaterialEffect.h"

#include "Engine/Effects/EffectManager.h"
#include "Engine/Effects/Material.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Storage/MainStorage.h"
#include "Engine/Utils/Log.h"
#include "MaterialStandardVariables.h"

#include <iterator>
#include <map>

namespace
{
// The suffix at index i fills m_Variables[i] and sets bit i of the found mask. The empty suffix
// makes the map name itself the texture variable, so "Bump" looks up "Bump", "BumpTexCoordIndex",
// up to "BumpAddressV".
constexpr const char* kMapVariableSuffixes[] = {"", "TexCoordIndex", "TransformMatrix", "TransformFlags", "AddressU", "AddressV"};

// In the order of the effect part's light variables.
constexpr const char* kLightVariableNames[MaterialEffect::kLightVariableCount] = {
    "LightPosition",   "LightMaterialDiffuse", "LightMaterialAmbient", "LightMaterialSpecular",
    "LightRangeValues", "LightAttenuations",   "LightRange",           "ShaderLightParameters",
};

// Indices into m_LightVariables, following kLightVariableNames; the last two names have no
// enumerator here and UpdateLightParameters does not write them.
enum ELightVariable
{
    kLightPosition,
    kLightMaterialDiffuse,
    kLightMaterialAmbient,
    kLightMaterialSpecular,
    kLightRangeValues,
    kLightAttenuations,
};

// The ambient technique's map bindings.
enum EAmbientMap
{
    kAmbientDiffuse,
    kAmbientLight,
    kAmbientEnvironment,
    kAmbientBump,
    kAmbientEnvironmentAlpha,
};

// Componentwise product, e.g. material diffuse (1, 0.5, 0.5, 1) with light diffuse (0.8, 0.8, 0.8,
// 1) gives (0.8, 0.4, 0.4, 1).
D3DXVECTOR4 ColorProduct(const D3DCOLORVALUE& a, const D3DCOLORVALUE& b)
{
    return D3DXVECTOR4(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

// The record of the first enabled device light slot; false when none is enabled.
bool GetFirstDeviceLight(const CDeviceManager& manager, D3DLIGHT9& light)
{
    // Stops at the first enabled slot and returns whether reading it succeeded, so later enabled
    // slots are never read.
    for (DWORD slot = 0; slot < CDeviceManager::kLightCount; ++slot)
        if (manager.IsLightEnabled(slot))
            return SUCCEEDED(manager.GetLight(slot, &light));
    return false;
}
}  // namespace

void MapVariableBinding::Bind(Technique& technique, const std::string& mapName)
{
    // Cleared so a rebind keeps no bits from a previous technique.
    m_uFound = 0;
    for (size_t i = 0; i < std::size(kMapVariableSuffixes); ++i)
    {
        const std::string name = mapName + kMapVariableSuffixes[i];
        // Only the raw pointer is kept, so the binding is usable only while the technique still
        // holds that variable.
        m_Variables[i] = technique.FindVariable(name) ? technique.GetVariable(name).get() : nullptr;
        if (m_Variables[i])
            m_uFound |= 1u << i;
    }
}

void MapVariableBinding::Write(Map& map, bool force) const
{
    // A static map's changed mark is taken even when the write is forced.
    if (!map.HasChanged() && !force)
        return;
    // Each write runs only for a variable found at Bind time, so a technique that declares only
    // "Diffuse" receives just the texture.
    if (m_uFound & kTexture)
        m_Variables[0]->SetTexture(map.GetTexture());
    if (m_uFound & kTexCoordIndex)
        m_Variables[1]->SetDWORD(map.GetTexCoordIndex());
    if (m_uFound & kTransformMatrix)
        m_Variables[2]->SetMatrix(*map.GetTransform());
    if (m_uFound & kTransformFlags)
        m_Variables[3]->SetDWORD(map.GetTransformFlags());
    if (m_uFound & kAddressU)
        m_Variables[4]->SetDWORD(map.GetAddressU());
    if (m_uFound & kAddressV)
        m_Variables[5]->SetDWORD(map.GetAddressV());
}

void MaterialEffect::BindMapVariables()
{
    // Keeps one binding per slot at the same index, which UpdateMapsAndStandardVariables relies
    // on.
    m_MapBindings.resize(m_Slots.size());
    for (size_t slot = 0; slot < m_Slots.size(); ++slot)
        m_MapBindings[slot].Bind(*m_pTechnique, m_Slots[slot].strLookupName);
    for (size_t slot = 0; slot < m_Slots.size(); ++slot)
    {
        if (!m_Slots[slot].bPresent)
            continue;
        // The transform is refreshed before the forced write, so the first values reach the
        // technique whatever the map's changed mark is.
        m_Slots[slot].pMap->UpdateTransform(0, 0);
        m_MapBindings[slot].Write(*m_Slots[slot].pMap, true);
    }
}

void MaterialEffect::BindStandardVariables(Technique& technique, std::vector<StandardVariableBinding>& list)
{
    // Appends rather than replaces: BindAmbientVariables passes the same list, so it gathers the
    // variables of both techniques.
    for (const SStandardVariable* const entry : GetStandardVariablesByName())
        if (technique.FindVariable(entry->pName))
            list.push_back({technique.GetVariable(entry->pName), entry->iId, {}});
}

void MaterialEffect::BindLightVariables()
{
    // Fetched without a lookup; UpdateLightParameters tests only the first entry before writing.
    for (size_t i = 0; i < kLightVariableCount; ++i)
        m_LightVariables[i] = m_pTechnique->GetVariable(kLightVariableNames[i]);
}

std::vector<std::string> MaterialEffect::GetAmbientLookupNames() const
{
    std::vector<std::string> names;
    // Built under the same conditions BindAmbientVariables uses, so the effect found and the
    // bindings agree; Bump and EnvironmentAlpha only count with an environment map, so diffuse
    // plus bump gives just {"Diffuse"}.
    if (IsMapPresent(kSlotDiffuse) || IsMapPresent(kSlotDiffuseAlpha))
        names.push_back("Diffuse");
    if (IsMapPresent(kSlotLight))
        names.push_back("Light");
    if (IsMapPresent(kSlotEnvironment))
    {
        names.push_back("Environment");
        if (IsMapPresent(kSlotBump))
            names.push_back("Bump");
        if (IsMapPresent(kSlotEnvAlpha))
            names.push_back("EnvironmentAlpha");
    }
    return names;
}

void MaterialEffect::SelectAmbientEffect()
{
    const std::vector<std::string> names = GetAmbientLookupNames();
    EffectManager* const library = EffectManager::GetInstance(Storage::GetMainStorage());
    // With no library nothing is found, and the failure is logged below.
    Effect* found = library ? library->FindEffect(names, m_strAmbientEffectName.c_str()) : nullptr;
    // A meta effect whose expansion the loader refuses is listed no more, and the next effect of the
    // pattern takes its place; finding the same one again ends the search.
    while (found && !TakeAmbientTechnique(*found))
    {
        Effect* const next = library->FindEffect(names, m_strAmbientEffectName.c_str());
        // A repeat of the refused effect would loop for ever, so the search ends with that effect
        // kept.
        if (next == found)
            break;
        found = next;
    }
    m_pAmbientEffect = found;
    // Emptied on failure so no name from an earlier selection remains.
    m_strAmbientEffectFound = found ? found->GetName() : std::string();
    if (!found)
    {
        LogMissingEffect("%s: FAILED to find suitable ambient effect \"%s\" with maps:", m_strAmbientEffectName, names);
        return;
    }
    // Bound only after m_AmbientTechnique holds the technique of the chosen effect.
    BindAmbientVariables();
}

// False only when the expansion of a meta effect was refused.
bool MaterialEffect::TakeAmbientTechnique(const Effect& ambient)
{
    if (!ambient.IsMeta())
    {
        // A plain effect is used as loaded; only meta effects depend on the texture-coordinate
        // channels.
        TakeFirstTechnique(ambient);
        return true;
    }
    // The library's ambient effect is shared by every material and stays as it is: a compile of it
    // in place would change the ambient pass of every material prepared before with other channels.
    int32_t bumpChannel = static_cast<int32_t>(m_BumpMap.GetTexCoordIndex());
    int32_t lightChannel = static_cast<int32_t>(m_LightMap.GetTexCoordIndex());
    int32_t envAlphaChannel = static_cast<int32_t>(m_EnvAlphaMap.GetTexCoordIndex());
    const std::map<std::string, int32_t> channels = {
        {"BumpTexCoordIndex", bumpChannel},
        {"LightTexCoordIndex", lightChannel},
        {"EnvironmentAlphaTexCoordIndex", envAlphaChannel},
    };
    EffectManager* const library = EffectManager::GetInstance(Storage::GetMainStorage());
    // Looked up by file name and the three channel values, so materials with equal channels reuse
    // one compile.
    const Effect* const cached = library ? library->FindCompiledMetaEffect(ambient.GetFileName(), channels) : nullptr;
    if (cached)
    {
        TakeFirstTechnique(*cached);
        return true;
    }
    Effect expanded(ambient);
    const MetaVariableMap values = {
        {"BumpTexCoordIndex", &bumpChannel},
        {"LightTexCoordIndex", &lightChannel},
        {"EnvironmentAlphaTexCoordIndex", &envAlphaChannel},
    };
    CLuaMetaText& text = *expanded.GetMetaText();
    text.Parse();
    // Parse and then Update give the copy's Lua text the three channel values before it is
    // compiled.
    text.Update(&values);
    // Without a library the copy compiles itself; the technique is taken even on failure, and
    // false makes SelectAmbientEffect search on.
    const bool compiled = library ? library->CompileMetaEffect(expanded, channels) : expanded.CompileExpanded();
    TakeFirstTechnique(expanded);
    return compiled;
}

void MaterialEffect::TakeFirstTechnique(const Effect& effect)
{
    // An effect with no technique resets the ambient technique, so none from an earlier effect
    // stays in use.
    if (effect.GetTechniqueCount() > 0)
        m_AmbientTechnique = *effect.GetTechnique(0);
    else
        m_AmbientTechnique.Reset();
}

void MaterialEffect::BindAmbientVariables()
{
    // All five bindings start empty, so slots for absent maps find nothing and write nothing.
    m_AmbientMapBindings = {};
    if (IsMapPresent(kSlotDiffuse) || IsMapPresent(kSlotDiffuseAlpha))
        m_AmbientMapBindings[kAmbientDiffuse].Bind(m_AmbientTechnique, "Diffuse");
    if (IsMapPresent(kSlotLight))
        m_AmbientMapBindings[kAmbientLight].Bind(m_AmbientTechnique, "Light");
    // Optional: null when the technique does not declare it, which ApplyAmbientPass checks.
    m_pAmbientTextureFactor =
        m_AmbientTechnique.FindVariable("TextureFactor") ? m_AmbientTechnique.GetVariable("TextureFactor") : nullptr;
    if (IsMapPresent(kSlotEnvironment))
    {
        m_AmbientMapBindings[kAmbientEnvironment].Bind(m_AmbientTechnique, "Environment");
        if (IsMapPresent(kSlotBump))
            m_AmbientMapBindings[kAmbientBump].Bind(m_AmbientTechnique, "Bump");
        if (IsMapPresent(kSlotEnvAlpha))
            m_AmbientMapBindings[kAmbientEnvironmentAlpha].Bind(m_AmbientTechnique, "EnvironmentAlpha");
    }
    // The ambient technique's standard variables join the main list and are refreshed with it in
    // UpdateStandardVariables.
    BindStandardVariables(m_AmbientTechnique, m_StandardBindings);
}

void MaterialEffect::ApplyAmbientPass(CDeviceManager& manager, int32_t ambientPass)
{
    // A diffuse-alpha map takes the diffuse binding before the plain diffuse map; the choice is by
    // texture count, and both writes are forced because the ambient pass rewrites every map each
    // time.
    if (m_DiffuseAlphaMap.GetTextureCount() > 0)
        m_AmbientMapBindings[kAmbientDiffuse].Write(m_DiffuseAlphaMap, true);
    else if (m_DiffuseMap.GetTextureCount() > 0)
        m_AmbientMapBindings[kAmbientDiffuse].Write(m_DiffuseMap, true);
    if (IsMapPresent(kSlotLight))
        m_AmbientMapBindings[kAmbientLight].Write(m_LightMap, true);
    if (IsMapPresent(kSlotEnvironment))
    {
        m_AmbientMapBindings[kAmbientEnvironment].Write(m_EnvironmentMap, true);
        if (IsMapPresent(kSlotBump))
            m_AmbientMapBindings[kAmbientBump].Write(m_BumpMap, true);
        if (IsMapPresent(kSlotEnvAlpha))
            m_AmbientMapBindings[kAmbientEnvironmentAlpha].Write(m_EnvAlphaMap, true);
    }
    // The device's ambient render-state colour becomes the technique's texture factor.
    if (m_pAmbientTextureFactor)
        m_pAmbientTextureFactor->SetDWORD(manager.GetRenderState(D3DRS_AMBIENT));
    m_AmbientTechnique.ApplyPass(ambientPass);
    // Set after ApplyPass so these states override whatever the pass set: stage 0 takes its second
    // colour argument from the texture factor, and fixed-function lighting is off.
    manager.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    manager.SetRenderState(D3DRS_LIGHTING, FALSE);
}

void MaterialEffect::UpdateMapsAndStandardVariables(int32_t lightSlot)
{
    // Bounded by both sizes, so slots added after the last BindMapVariables are skipped.
    for (size_t slot = 0; slot < m_Slots.size() && slot < m_MapBindings.size(); ++slot)
    {
        if (!m_Slots[slot].bPresent)
            continue;
        m_Slots[slot].pMap->UpdateTransform(0, 0);
        // Not forced: only maps whose changed mark is set are written again.
        m_MapBindings[slot].Write(*m_Slots[slot].pMap, false);
    }
    UpdateStandardVariables(lightSlot);
}

DWORD MaterialEffect::GetTextureFactor() const
{
    // An alpha-only colour: the mix value in the top byte.
    const DiffuseMap& source = IsMapPresent(kSlotDiffuse)      ? m_DiffuseMap
                               : IsMapPresent(kSlotProjection) ? static_cast<const DiffuseMap&>(m_ProjectionMap)
                                                               : m_DiffuseAlphaMap;
    // Diffuse wins over projection, which wins over diffuse-alpha; a mix value of 128 gives
    // 0x80000000.
    return static_cast<DWORD>(source.GetMixValue()) << 24;
}

void MaterialEffect::UpdateStandardVariables(int32_t lightSlot)
{
    // With no bound standard variable, the device queries below are skipped.
    if (m_StandardBindings.empty())
        return;
    CDeviceManager& manager = *m_pDeviceManager;
    GetPassLights(manager.GetCurrentLights(), m_PassLights);
    SStandardValues values{};
    values.pManager = &manager;
    values.pDevice = manager.GetDevice();
    values.World = *manager.GetTransform(D3DTS_WORLD);
    values.View = *manager.GetTransform(D3DTS_VIEW);
    values.Projection = *manager.GetTransform(D3DTS_PROJECTION);
    values.pLights = &m_PassLights;
    // When no light slot is enabled, bHasDeviceLight is false and FirstDeviceLight keeps its
    // zeroed value.
    values.bHasDeviceLight = GetFirstDeviceLight(manager, values.FirstDeviceLight);
    // Without a device the material stays zeroed from the value-initialisation above.
    if (values.pDevice)
        values.pDevice->GetMaterial(&values.DeviceMaterial);
    values.AmbientColor = D3DXCOLOR(manager.GetRenderState(D3DRS_AMBIENT));
    values.iLightSlot = lightSlot;
    values.bOmniPass = m_bOmniPass;
    values.uTextureFactor = GetTextureFactor();
    values.bEnvironmentCube = m_EnvironmentMap.GetCubeTexture() != nullptr;
    values.bSpecularCube = m_SpecularMap.GetCubeTexture() != nullptr;
    values.fTime = static_cast<float>(m_Timer.GetTime());
    // Every binding shares the same gathered values and differs only in its own Rows, passed
    // through pRows; ids with no table entry or a null variable are skipped.
    for (StandardVariableBinding& binding : m_StandardBindings)
    {
        const SStandardVariable* const entry = FindStandardVariable(binding.iId);
        if (!entry || !binding.pVariable)
            continue;
        values.pRows = &binding.Rows;
        entry->Write(values, *binding.pVariable);
    }
}

void MaterialEffect::UpdateLightParameters(int32_t lightSlot)
{
    // Light slots outside the device's range, or a technique without the first light variable,
    // leave the light variables untouched.
    if (lightSlot < 0 || lightSlot >= static_cast<int32_t>(CDeviceManager::kLightCount) || !m_LightVariables[0])
        return;
    D3DLIGHT9 light{};
    m_pDeviceManager->GetLight(static_cast<DWORD>(lightSlot), &light);
    D3DMATERIAL9 material{};
    // Without a device the material stays zero, so the three colour products below are zero.
    if (m_pDeviceManager->GetDevice())
        m_pDeviceManager->GetDevice()->GetMaterial(&material);
    // The position is written with w set to 0.
    m_LightVariables[kLightPosition]->SetVector(D3DXVECTOR4(light.Position.x, light.Position.y, light.Position.z, 0));
    m_LightVariables[kLightMaterialAmbient]->SetVector(ColorProduct(material.Ambient, light.Ambient));
    m_LightVariables[kLightMaterialDiffuse]->SetVector(ColorProduct(material.Diffuse, light.Diffuse));
    m_LightVariables[kLightMaterialSpecular]->SetVector(ColorProduct(material.Specular, light.Specular));
    m_LightVariables[kLightRangeValues]->SetVector(LightRangeValues(light));
    m_LightVariables[kLightAttenuations]->SetVector(
        D3DXVECTOR4(light.Attenuation0, light.Attenuation1, light.Attenuation2, 0));
}
