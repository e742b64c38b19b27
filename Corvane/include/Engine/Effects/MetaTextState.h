// What the engine's Lua functions reach while a meta text is expanded: the output of the running
// block, the material's variable values and the names read that it lacks, the modules already
// required, and where and by which name patterns "require" looks for modules. Lua calls those
// functions without a context of ours, so this is process-wide: one expansion runs at a time, on
// the main thread. The effect library sets the module storage and patterns; a material sets the
// name that "PrintToLog" shows before it expands its effect.
#pragma once

#include "Engine/Utils/Singleton.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Storage
{
class IStorage;
}

// A material's values offered to Lua code, by variable name. The values belong to the caller; a
// null pointer is a variable that exists without a value (it reads 0).
using MetaVariableMap = std::map<std::string, int32_t*>;

class CMetaTextState : public singleton<CMetaTextState>
{
public:
    // What the blocks of one expansion may print in all: far above the few KB of any shipped effect,
    // and small enough for the copies the expanded text goes through (a block can print a long string
    // many times in one instruction, and the output lies outside the Lua state's memory cap).
    static constexpr size_t kMaxOutputBytes = 16 * 1024 * 1024;

    // Shown by "PrintToLog"; empty until set.
    void SetName(const std::string& name) { m_strName = name; }
    const std::string& GetName() const { return m_strName; }

    // Starts an expansion with the caller's values: no module loaded, no variable accessed, nothing
    // printed.
    void BeginUpdate(const MetaVariableMap* variables);
    // Starts a block: its index and an empty output.
    void BeginBlock(int32_t index);
    int32_t GetBlockIndex() const { return m_iBlockIndex; }
    // Adds to the block's output; false, adding nothing, when the output of the expansion's blocks
    // together would pass kMaxOutputBytes.
    bool AppendOutput(const char* text, size_t length);
    const std::string& GetOutput() const { return m_strOutput; }

    // The value of the variable (0 without one); a name the values lack is recorded as accessed.
    int32_t ReadVariable(const std::string& name);
    const std::set<std::string>& GetAccessedVariables() const { return m_AccessedVariables; }

    // Records a module name for this expansion; false when it was recorded before.
    bool MarkModuleRequired(const std::string& name) { return m_RequiredModules.insert(name).second; }

    // Patterns in search order; each "?" stands for the name given to "require".
    void AddModulePattern(const std::string& pattern) { m_ModulePatterns.push_back(pattern); }
    const std::vector<std::string>& GetModulePatterns() const { return m_ModulePatterns; }
    // Not owned; null finds no module.
    void SetModuleStorage(Storage::IStorage* storage) { m_pModuleStorage = storage; }
    Storage::IStorage* GetModuleStorage() const { return m_pModuleStorage; }

private:
    std::string m_strOutput;
    size_t m_uExpansionOutputBytes = 0;
    std::string m_strName;
    int32_t m_iBlockIndex = 0;
    const MetaVariableMap* m_pVariables = nullptr;
    std::set<std::string> m_AccessedVariables;
    std::set<std::string> m_RequiredModules;
    std::vector<std::string> m_ModulePatterns;
    Storage::IStorage* m_pModuleStorage = nullptr;
};
