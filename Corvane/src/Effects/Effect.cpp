/*
 * Holds an effect's techniques and its texture conditions. Each added technique is stamped with
 * the effect's name, and the condition textures can be listed or matched against a given set.
 */
#include "Engine/Effects/Effect.h"

#include <algorithm>

void Effect::AddTechnique(const Technique& technique)
{
    m_Techniques.push_back(technique);
    // The name is stamped on the stored copy, so the caller's technique is left unchanged.
    m_Techniques.back().SetEffectName(m_strName.c_str());
}

void Effect::AddCondition(const char* textureName, const char* type)
{
    // Null arguments become empty strings.
    m_Conditions.emplace_back(textureName ? textureName : "", type ? type : "");
}

void Effect::GetConditionTextures(std::vector<std::string>& textures) const
{
    for (const Condition& condition : m_Conditions)
        textures.push_back(condition.first);
}

bool Effect::HasConditionTextures(const std::vector<std::string>& textures) const
{
    // The sizes must match and each condition texture must be found in the list. Only that
    // direction is checked, so conditions a, a pass against the list a, b.
    if (textures.size() != m_Conditions.size())
        return false;
    return std::all_of(m_Conditions.begin(), m_Conditions.end(), [&textures](const Condition& condition) {
        return std::find(textures.begin(), textures.end(), condition.first) != textures.end();
    });
}
