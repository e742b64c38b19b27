#include "EffectNamePattern.h"

#include <cstring>

namespace
{
// What would mean something in a regular expression: a pattern that uses any of these other than
// as "\" escapes, "." and ".*" is refused, never read as plain characters that find other names.
bool IsSpecial(char c)
{
    return c != '\0' && std::strchr("^$\\.*+?()[]{}|", c) != nullptr;
}

bool IsLineBreak(char c)
{
    return c == '\n' || c == '\r';
}
}  // namespace

std::optional<CEffectNamePattern> CEffectNamePattern::Read(const std::string& text)
{
    CEffectNamePattern pattern;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (c == '.' && next == '*')
        {
            pattern.m_Atoms.push_back({EAtom::AnyRun, '\0'});
            ++i;
        }
        else if (c == '.')
        {
            pattern.m_Atoms.push_back({EAtom::AnyCharacter, '\0'});
        }
        else if (c == '\\' && IsSpecial(next))
        {
            pattern.m_Atoms.push_back({EAtom::Character, next});
            ++i;
        }
        else if (IsSpecial(c) || IsLineBreak(c))
        {
            return std::nullopt;
        }
        else
        {
            pattern.m_Atoms.push_back({EAtom::Character, c});
        }
    }
    return pattern;
}

bool CEffectNamePattern::TakesCharacter(const SAtom& atom, char c)
{
    return atom.eKind == EAtom::AnyCharacter ? !IsLineBreak(c) : atom.cCharacter == c;
}

bool CEffectNamePattern::Matches(const std::string& name) const
{
    // No atom takes a line break (a pattern holds none), so a name with one matches nothing.
    if (name.find_first_of("\r\n") != std::string::npos)
        return false;
    // Left to right; on a mismatch the last run seen takes one more character and the atoms after it
    // start again there. A later run can take whatever an earlier one could, so only the last one
    // ever needs to grow: the scan costs at most the name's length times the pattern's.
    size_t atom = 0;
    size_t at = 0;
    size_t lastRun = std::string::npos;
    size_t lastRunEnd = 0;
    while (at < name.size())
    {
        if (atom < m_Atoms.size() && m_Atoms[atom].eKind == EAtom::AnyRun)
        {
            lastRun = atom++;
            lastRunEnd = at;
        }
        else if (atom < m_Atoms.size() && TakesCharacter(m_Atoms[atom], name[at]))
        {
            ++atom;
            ++at;
        }
        else if (lastRun != std::string::npos)
        {
            atom = lastRun + 1;
            at = ++lastRunEnd;
        }
        else
        {
            return false;
        }
    }
    while (atom < m_Atoms.size() && m_Atoms[atom].eKind == EAtom::AnyRun)
        ++atom;
    return atom == m_Atoms.size();
}
