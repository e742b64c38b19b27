// The effect name patterns materials ask the library with: characters that stand for themselves,
// "\" before a character that means something in a regular expression (that character itself), "."
// for any one character and ".*" for any run of them (neither covers a line break). A pattern
// matches a whole name, case included: "Basic.*" matches "BasicDiffuse", "Basic" does not. The match
// is a plain scan, so an effect name of any length costs no stack (a regular expression recursed
// once a character, and an effect file may name its effect with megabytes).
//
//   const std::optional<CEffectNamePattern> pattern = CEffectNamePattern::Read("Basic.*");
//   if (pattern && pattern->Matches(entry.GetName())) ...
#pragma once

#include <optional>
#include <string>
#include <vector>

class CEffectNamePattern
{
public:
    // Empty when the text holds any other form of a regular expression (a group, a set, another
    // repetition, an anchor, a class escape) or a line break.
    static std::optional<CEffectNamePattern> Read(const std::string& text);

    bool Matches(const std::string& name) const;

private:
    enum class EAtom
    {
        Character,
        AnyCharacter,
        AnyRun,
    };

    struct SAtom
    {
        EAtom eKind;
        char cCharacter;
    };

    static bool TakesCharacter(const SAtom& atom, char c);

    std::vector<SAtom> m_Atoms;
};
