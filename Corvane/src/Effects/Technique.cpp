/*
 * Holds a technique's passes, its named effect variables and, per name, the set of pass indices
 * that registered it. RegisterVariable and GetVariable create variables on first use, while the
 * setters only reach variables that already exist. ApplyPass runs the optional hook before the
 * chosen pass. Copying gives the copy variable objects of its own and then rebinds its passes to
 * them.
 */
#include "Engine/Effects/Technique.h"

#include "Engine/Utils/Log.h"

// Members start default-built and operator= then fills them, so copying and assigning take one
// path.
Technique::Technique(const Technique& other)
{
    *this = other;
}

Technique& Technique::operator=(const Technique& other)
{
    if (this == &other)
        return *this;
    m_Passes = other.m_Passes;
    m_strName = other.m_strName;
    m_strEffectName = other.m_strEffectName;
    m_Hook = other.m_Hook;
    m_Usage = other.m_Usage;

    // The named variables become objects of this copy, holding the source's current values.
    m_Variables.clear();
    for (const auto& [name, entry] : other.m_Variables)
    {
        TVariableEntry& copy = m_Variables[name];
        copy.ParamNames = entry.ParamNames;
        // An entry without a variable stays without one in the copy and keeps only its parameter
        // names.
        if (entry.pVariable)
            copy.pVariable = std::make_shared<EffectVariable>(*entry.pVariable);
    }
    // Rebinding waits until the map is complete, so each pass can find every name the copy holds.
    for (Pass& pass : m_Passes)
        pass.RebindVariables(m_Variables);
    return *this;
}

Technique::~Technique() = default;

// The effect name and the hook survive a reset; everything read for the technique is dropped.
void Technique::Reset()
{
    m_strName.clear();
    m_Passes.clear();
    m_Variables.clear();
    m_Usage.clear();
}

// Variables made later get the name when they are created; this brings the ones already made up to
// date.
void Technique::SetEffectName(const char* effectName)
{
    m_strEffectName = effectName;
    for (auto& [name, entry] : m_Variables)
        if (entry.pVariable)
            entry.pVariable->SetEffectName(effectName);
}

// Only the first registration of a name makes its variable and fixes its four parameter names.
// Later ones only add the pass index, and a pass index given twice is recorded once.
void Technique::RegisterVariable(const std::string& name, int32_t passIndex, const std::string& paramX,
                                 const std::string& paramY, const std::string& paramZ, const std::string& paramW)
{
    if (m_Variables.find(name) == m_Variables.end())
        m_Variables[name] = {std::make_shared<EffectVariable>(name.c_str(), m_strEffectName.c_str()),
                             {paramX, paramY, paramZ, paramW}};
    m_Usage[name].insert(passIndex);
}

// Makes the variable when the name is missing or its entry has none, but records no pass use, so
// FindVariable still returns null for a name reached only here.
EffectVariablePtr& Technique::GetVariable(const std::string& name)
{
    TVariableEntry& entry = m_Variables[name];
    if (!entry.pVariable)
        entry.pVariable = std::make_shared<EffectVariable>(name.c_str(), m_strEffectName.c_str());
    return entry.pVariable;
}

const Technique::PassIndexSet* Technique::FindVariable(const std::string& name) const
{
    const auto found = m_Usage.find(name);
    return found == m_Usage.end() ? nullptr : &found->second;
}

// False both for a name never registered and for a pass that never registered it.
bool Technique::IsVariableUsedInPass(int32_t passIndex, const std::string& name) const
{
    const PassIndexSet* const passes = FindVariable(name);
    return passes && passes->count(passIndex) != 0;
}

// Never creates a variable; a missing one is logged with the effect name, and each setter below
// then does nothing.
EffectVariable* Technique::FindExistingVariable(const std::string& name) const
{
    const auto found = m_Variables.find(name);
    if (found != m_Variables.end() && found->second.pVariable)
        return found->second.pVariable.get();
    LogPrint(GlobalLog, "Error: Can't find variable \"%s\" in effect \"%s\"\n", name.c_str(), m_strEffectName.c_str());
    return nullptr;
}

void Technique::SetDWORD(const std::string& name, DWORD value)
{
    if (EffectVariable* const variable = FindExistingVariable(name))
        variable->SetDWORD(value);
}

void Technique::SetVector(const std::string& name, const D3DXVECTOR4& value)
{
    if (EffectVariable* const variable = FindExistingVariable(name))
        variable->SetVector(value);
}

void Technique::SetMatrix(const std::string& name, const D3DXMATRIX& value)
{
    if (EffectVariable* const variable = FindExistingVariable(name))
        variable->SetMatrix(value);
}

void Technique::SetTexture(const std::string& name, IDirect3DBaseTexture9* texture)
{
    if (EffectVariable* const variable = FindExistingVariable(name))
        variable->SetTexture(texture);
}

void Technique::SetMatrixArray(const std::string& name, const D3DXMATRIX* matrices, uint32_t count)
{
    if (EffectVariable* const variable = FindExistingVariable(name))
        variable->SetMatrixArray(matrices, count);
}

void Technique::SetVectorArray(const std::string& name, const D3DXVECTOR4* rows, uint32_t count)
{
    if (EffectVariable* const variable = FindExistingVariable(name))
        variable->SetVectorArray(rows, count);
}

// The hook runs on every call, even when the index is out of range and no pass is applied.
void Technique::ApplyPass(int index)
{
    if (m_Hook)
        m_Hook(*this);
    if (index >= 0 && index < GetPassCount())
        m_Passes[index].Apply();
}

bool Technique::NeedsTangentStream() const
{
    for (const Pass& pass : m_Passes)
        if (pass.NeedsTangentStream())
            return true;
    return false;
}

void Technique::PrintVariables() const
{
    LogPrint(GlobalLog, "Variables========================= \n");
    for (const auto& [name, entry] : m_Variables)
    {
        LogPrint(GlobalLog, ">>> %s >>>", name.c_str());
        if (entry.pVariable)
            entry.pVariable->Print();
        LogPrint(GlobalLog, "\n");
    }
    LogPrint(GlobalLog, "================================== \n");
}
