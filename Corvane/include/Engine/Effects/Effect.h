// One effect description turned into data: its name, the storage name of its file, the texture
// maps its condition asks for and its techniques in document order. The effect library keeps one
// per effect file; a material draws with a copy of its own, so the variables it writes are its
// own. A text with "<lua>" blocks (a meta effect) gets its techniques only when a material has
// expanded it with its values; the text is kept in the effect's meta text.
#pragma once

#include "Engine/Effects/LuaMetaText.h"
#include "Engine/Effects/Technique.h"

#include <string>
#include <utility>
#include <vector>

class Effect
{
public:
    // A texture map id ("Diffuse", "Bump") and the Type text of its Texture element (often empty).
    using Condition = std::pair<std::string, std::string>;

    Effect() = default;

    std::string GetName() const { return m_strName; }
    void SetName(const std::string& name) { m_strName = name; }
    // The storage name of the effect's file.
    std::string GetFileName() const { return m_strFileName; }
    void SetFileName(const std::string& fileName) { m_strFileName = fileName; }

    // Appends a copy named after this effect (the copy's variables too).
    void AddTechnique(const Technique& technique);
    int GetTechniqueCount() const { return static_cast<int>(m_Techniques.size()); }
    // No range check.
    Technique* GetTechnique(int index) { return &m_Techniques[index]; }
    const Technique* GetTechnique(int index) const { return &m_Techniques[index]; }

    // The condition: the exact set of texture maps a material must have for this effect.
    void AddCondition(const char* textureName, const char* type);
    const std::vector<Condition>& GetConditions() const { return m_Conditions; }
    // Appends the texture names of the condition, in order.
    void GetConditionTextures(std::vector<std::string>& textures) const;
    // The names are as many as the condition's and hold each of its texture names (case-sensitive).
    bool HasConditionTextures(const std::vector<std::string>& textures) const;

    bool IsMeta() const { return m_bMeta; }
    CLuaMetaText* GetMetaText() { return &m_MetaText; }
    const CLuaMetaText* GetMetaText() const { return &m_MetaText; }
    bool IsCompiled() const { return m_bCompiled; }
    void ClearCompiled() { m_bCompiled = false; }

    // Keeps the text in the meta text. A plain text answers false and changes nothing else (the
    // caller reads it with the effect loader). A text with Lua blocks answers true and becomes a
    // meta effect without techniques, its name and condition read from one-line <Name> and
    // <Condition> blocks of the raw text.
    bool LoadMeta(const char* text, int length);
    // Reads the first one-line block of that name ("Name" or "Condition") from the raw text.
    void ReadMetaBlock(const std::string& blockName);
    // Reads the expanded meta text (CLuaMetaText::Update ran before) into name, condition and
    // techniques, logging the loader's messages. Compiled only when the text held an Effect
    // element; answers that.
    bool CompileExpanded();
    // The first technique every pass of which the device validates; when none does, an empty
    // technique shared by the whole program (logged).
    Technique* FindValidTechnique();
    // Reads an effect description from a disk file (not through the storage); the loader's messages
    // are not logged.
    bool LoadFromFile(const char* path);

private:
    void ClearContent();

    std::vector<Technique> m_Techniques;
    std::string m_strName;
    std::vector<Condition> m_Conditions;
    CLuaMetaText m_MetaText;
    bool m_bMeta = false;
    bool m_bCompiled = false;
    std::string m_strFileName;
};

// Expands and compiles a meta effect for the values, or for none (null): a variable the Lua code
// reads that it is not given reads 0 and is logged. A plain effect, or one already expanded and
// compiled, is left as it is.
void MakeMetaEffectWithoutStaticVariables(Effect* effect, const MetaVariableMap* variables);
