// The one pattern rule of every storage: an ECMAScript regular expression, case-insensitive,
// that must match the whole name.
#pragma once

#include <regex>
#include <string>
#include <vector>

namespace Storage
{
class CNamePattern
{
public:
    // Raises std::regex_error for a pattern that is no valid regular expression.
    explicit CNamePattern(const char* pattern) : m_Expression(pattern, std::regex::ECMAScript | std::regex::icase) {}

    bool Matches(const std::string& name) const { return std::regex_match(name, m_Expression); }

private:
    std::regex m_Expression;
};

// Tests the names of a storage in their order: with a null vector answers true at the first match,
// otherwise appends every match. True when at least one name matched.
template <typename Range, typename NameOf>
bool AppendMatchingNames(const CNamePattern& namePattern, const Range& range, NameOf nameOf, std::vector<std::string>* names)
{
    bool found = false;
    for (const auto& item : range)
    {
        const std::string& name = nameOf(item);
        if (!namePattern.Matches(name))
            continue;
        if (!names)
            return true;
        names->push_back(name);
        found = true;
    }
    return found;
}
}  // namespace Storage
