// The effect part's choice of an effect: the library lookup by map set and name pattern, the first
// technique's preparation (OmniPass mode decided by its name), technique switching and the
// texture-coordinate channels a meta effect follows.
#include "Engine/Effects/Material.h"

#include "Engine/Effects/EffectManager.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Storage/MainStorage.h"
#include "Engine/Utils/Log.h"

namespace
{
constexpr const char* kOmniPassTechniqueName = "OmniPass";
}  // namespace

// Present slots only, in slot order, which is the order the library lookup receives.
std::vector<std::string> MaterialEffect::GetPresentLookupNames() const
{
    std::vector<std::string> names;
    for (const MapSlot& slot : m_Slots)
        if (slot.bPresent)
            names.push_back(slot.strLookupName);
    return names;
}

// The format takes the owner's name and then the pattern. The map names follow on the same line,
// each after a space.
void MaterialEffect::LogMissingEffect(const char* format, const std::string& pattern,
                                      const std::vector<std::string>& names) const
{
    LogPrint(GlobalLog, format, m_pOwner ? m_pOwner->GetName().c_str() : "", pattern.c_str());
    for (const std::string& name : names)
        LogPrint(GlobalLog, " %s", name.c_str());
    LogPrint(GlobalLog, "\n");
}

// True when an effect was found.
bool MaterialEffect::SelectEffect()
{
    // Cleared on every selection; PrepareTechnique decides it again from the technique name.
    m_bOmniPass = false;
    const std::vector<std::string> names = GetPresentLookupNames();
    EffectManager* const library = EffectManager::GetInstance(Storage::GetMainStorage());
    // With no library the lookup counts as a failure and is logged like one.
    const Effect* const found = library ? library->FindEffect(names, m_strEffectName.c_str()) : nullptr;
    if (found)
    {
        m_bFound = true;
        m_bEffectChanged = true;
        // The technique and the bindings refer to the copy being replaced.
        m_pTechnique = nullptr;
        m_MapBindings.clear();
        m_StandardBindings.clear();
        // Meta effects parse their text on this fresh copy.
        m_Effect = *found;
        if (m_Effect.IsMeta())
            m_Effect.GetMetaText()->Parse();
        // Cleared so that SetTechnique does not turn away a name recorded for the old effect.
        m_strTechniqueName.clear();
    }
    else
    {
        // On failure the earlier effect and m_bFound stay as they were; only m_bReady drops below.
        LogMissingEffect("%s: FAILED to find suitable effect \"%s\" with maps:", m_strEffectName, names);
    }
    m_bReady = false;
    return found != nullptr;
}

void MaterialEffect::SelectEffectWithDevice()
{
    TakeDevice();
    SelectEffect();
}

// Every return after PushStates pops the states again, so the device state stack stays balanced.
void MaterialEffect::PrepareTechnique()
{
    if (!m_bFound)
        return;
    m_pDeviceManager->PushStates();
    if (m_Effect.GetTechniqueCount() == 0)
    {
        LogPrint(GlobalLog, "Can't find valid technique in selected effect %s\n%s", m_Effect.GetName().c_str(), "");
        m_pDeviceManager->PopStates();
        return;
    }
    // Preparation always starts from the first technique; SetTechnique can switch to another
    // later.
    m_pTechnique = m_Effect.GetTechnique(0);
    BindMapVariables();
    m_StandardBindings.clear();
    BindStandardVariables(*m_pTechnique, m_StandardBindings);
    // OmniPass mode needs an exact name match. Light parameters for pass 0 are set only when the
    // current lights gave at least one pass light.
    if (m_pTechnique->GetName() == kOmniPassTechniqueName)
    {
        m_bOmniPass = true;
        BindLightVariables();
        SelectAmbientEffect();
        GetPassLights(m_pDeviceManager->GetCurrentLights(), m_PassLights);
        if (!m_PassLights.empty())
            UpdateLightParameters(0);
    }
    else
    {
        m_AmbientTechnique.Reset();
    }
    // Standard variables are updated before the passes are counted, and maps afterwards, all for
    // pass 0.
    UpdateStandardVariables(0);
    CountAndCachePasses();
    UpdateMapsAndStandardVariables(0);
    // Every pass once, inside the pushed level, so that its shader variants and states exist
    // before the first draw.
    for (uint32_t pass = 0; pass < m_uPassCount; ++pass)
        m_pTechnique->ApplyPass(static_cast<int>(pass));
    m_bReady = true;
    m_pDeviceManager->PopStates();
}

// Returns false when no effect was found, the name is null, it names the recorded or the current
// technique, or no technique has that name. The first technique with that name wins. Neither
// m_bReady nor the OmniPass mode changes here.
bool MaterialEffect::SetTechnique(const char* name)
{
    if (!m_bFound || !name || m_strTechniqueName == name || (m_pTechnique && m_pTechnique->GetName() == name))
        return false;
    Technique* chosen = nullptr;
    for (int i = 0; i < m_Effect.GetTechniqueCount() && !chosen; ++i)
        if (m_Effect.GetTechnique(i)->GetName() == name)
            chosen = m_Effect.GetTechnique(i);
    if (!chosen)
        return false;
    m_pTechnique = chosen;
    BindMapVariables();
    m_StandardBindings.clear();
    BindStandardVariables(*m_pTechnique, m_StandardBindings);
    m_strTechniqueName = name;
    return true;
}

bool MaterialEffect::NeedsTangentStream() const
{
    return m_pTechnique && m_pTechnique->NeedsTangentStream();
}

// A slot matches when it is present and its lookup name plus "TexCoordIndex" equals the variable
// name; for example, lookup name "Bump" matches "BumpTexCoordIndex". The variable is then pointed
// at that slot's tracked channel, which holds the map's current index. If several slots match, the
// last one wins.
bool MaterialEffect::BindTexCoordVariable(MetaVariableMap::value_type& entry)
{
    bool bound = false;
    for (int32_t slot = 0; slot < static_cast<int32_t>(m_Slots.size()); ++slot)
    {
        if (!m_Slots[slot].bPresent || m_Slots[slot].strLookupName + "TexCoordIndex" != entry.first)
            continue;
        int32_t& tracked = m_TrackedChannels[slot];
        tracked = static_cast<int32_t>(m_Slots[slot].pMap->GetTexCoordIndex());
        entry.second = &tracked;
        bound = true;
    }
    return bound;
}
