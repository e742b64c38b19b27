// One way of drawing with an effect: its passes in document order and the table of named variables
// they read. Other code feeds a technique by asking FindVariable whether a pass uses a name, then
// writing into the variable that GetVariable returns. A copy of a technique has variables of its own
// (with the source's values), so a material that copies an effect drives only its own copy; local
// variables, which hold constants, stay shared.
#pragma once

#include "Engine/Effects/EffectVariableTable.h"
#include "Engine/Effects/Pass.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class Technique
{
public:
    using TVariableEntry = TechniqueVariableEntry;
    // The indexes of the passes that reference a name, in ascending order.
    using PassIndexSet = std::set<int32_t>;
    using UsageTable = std::unordered_map<std::string, PassIndexSet>;
    // Called with the technique before a pass is applied.
    using Hook = std::function<void(Technique&)>;

    Technique() = default;
    Technique(const Technique& other);
    Technique& operator=(const Technique& other);
    ~Technique();

    // Empties the name, the passes and both tables; the effect name and the hook stay.
    void Reset();

    void SetName(const std::string& name) { m_strName = name; }
    std::string GetName() const { return m_strName; }
    // Also renames every variable of the table.
    void SetEffectName(const char* effectName);
    const std::string& GetEffectName() const { return m_strEffectName; }

    void AddPass(const Pass& pass) { m_Passes.push_back(pass); }
    int GetPassCount() const { return static_cast<int>(m_Passes.size()); }
    // No range check.
    const Pass& GetPass(int index) const { return m_Passes[index]; }

    // Records that the pass references the name through "Variable:"; a name seen for the first
    // time gets a new variable and these parameter names (later ones are ignored).
    void RegisterVariable(const std::string& name, int32_t passIndex, const std::string& paramX,
                          const std::string& paramY, const std::string& paramZ, const std::string& paramW);
    // The table's variable of that name, made undefined when absent (the usage table is not
    // touched, so FindVariable still reports a name that no pass references as absent).
    EffectVariablePtr& GetVariable(const std::string& name);
    // The passes that reference the name, or null when none does.
    const PassIndexSet* FindVariable(const std::string& name) const;
    bool IsVariableUsed(const std::string& name) const { return FindVariable(name) != nullptr; }
    bool IsVariableUsedInPass(int32_t passIndex, const std::string& name) const;
    const EffectVariableTable& GetVariableTable() const { return m_Variables; }

    // Writes into an existing variable through its typed setter; a name the table lacks is logged
    // and nothing changes.
    void SetDWORD(const std::string& name, DWORD value);
    void SetVector(const std::string& name, const D3DXVECTOR4& value);
    void SetMatrix(const std::string& name, const D3DXMATRIX& value);
    void SetTexture(const std::string& name, IDirect3DBaseTexture9* texture);
    void SetMatrixArray(const std::string& name, const D3DXMATRIX* matrices, uint32_t count);
    void SetVectorArray(const std::string& name, const D3DXVECTOR4* rows, uint32_t count);

    void SetHook(Hook hook) { m_Hook = std::move(hook); }
    const Hook& GetHook() const { return m_Hook; }
    // Runs the hook, then applies the pass when the index is one of the technique's passes.
    void ApplyPass(int index);

    bool NeedsTangentStream() const;
    // The variable table with each variable's value, to the log.
    void PrintVariables() const;

private:
    // The existing variable of that name, or null after logging that the effect has none.
    EffectVariable* FindExistingVariable(const std::string& name) const;

    std::vector<Pass> m_Passes;
    EffectVariableTable m_Variables;
    UsageTable m_Usage;
    std::string m_strName;
    std::string m_strEffectName;
    Hook m_Hook;
};
