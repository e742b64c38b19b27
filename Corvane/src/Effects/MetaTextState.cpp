/*
 * Holds the state that the meta text Lua functions share. BeginUpdate clears everything for a
 * whole expansion, while BeginBlock clears only the current block's output, so the output bound
 * counts across all blocks. A name that is present with a null pointer reads 0 without being
 * recorded; a name that is absent is recorded as accessed.
 */
#include "Engine/Effects/MetaTextState.h"

void CMetaTextState::BeginUpdate(const MetaVariableMap* variables)
{
    m_RequiredModules.clear();
    m_pVariables = variables;
    m_AccessedVariables.clear();
    m_uExpansionOutputBytes = 0;
}

void CMetaTextState::BeginBlock(int32_t index)
{
    m_strOutput.clear();
    m_iBlockIndex = index;
}

bool CMetaTextState::AppendOutput(const char* text, size_t length)
{
    // Writing the test as a subtraction avoids an overflowing sum: once the running total equals
    // the bound, any length above zero is refused.
    if (length > kMaxOutputBytes - m_uExpansionOutputBytes)
        return false;
    m_strOutput.append(text, length);
    m_uExpansionOutputBytes += length;
    return true;
}

int32_t CMetaTextState::ReadVariable(const std::string& name)
{
    if (m_pVariables)
    {
        const auto found = m_pVariables->find(name);
        if (found != m_pVariables->end())
            return found->second ? *found->second : 0;
    }
    m_AccessedVariables.insert(name);
    return 0;
}
