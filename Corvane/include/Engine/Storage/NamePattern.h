// The one rule for names matched by pattern, in storages and elsewhere: a regular expression of
// the ECMAScript grammar that must match the whole name, case-insensitive for storages (their names
// are file names) and case-sensitive for the engine's own names (effects, scene objects). The
// pattern becomes a small automaton that reads a name once, byte by byte, following all its ways at
// the same time, so a name of any length is answered in time linear in its length, without
// recursion and without backtracking (std::regex recurses once a byte and runs out of stack).
// The grammar served is what names need: bytes, escapes, ".", classes "[...]", groups "(...)" and
// "(?:...)", alternatives "|", the repeats "*", "+", "?", "{n}", "{n,}" and "{n,m}" (lazy forms
// alike, since only the whole name counts), the anchors "^" and "$" and "\b" and "\B".
#pragma once

#include <bitset>
#include <string>
#include <vector>

namespace Storage
{
enum class ENameCase : unsigned char
{
    Insensitive,
    Sensitive,
};

class CNamePattern
{
public:
    // Raises std::regex_error for a pattern that is no valid regular expression or that uses
    // what names never need (back references, look-ahead).
    explicit CNamePattern(const char* pattern, ENameCase nameCase = ENameCase::Insensitive);

    bool Matches(const std::string& name) const;

    // The kinds of step of the automaton.
    enum class EStep : unsigned char;

private:
    struct TStep
    {
        EStep kind;
        int bytes;  // the byte set a reading step accepts
        int next;
        int other;  // the second way of a fork
    };
    struct TFragment;

    int AddStep(EStep kind, int bytes, int next, int other);
    // The empty way of a fragment's list: a step's next or other.
    int& Way(int way);
    // Points every way of the list at the target.
    void Tie(int firstEnd, int target);
    // Follows the steps that read nothing from the seeds, at the place between prior and next
    // (-1 at either end of the name), and adds the reading steps and the end reached to the list.
    void AddReachable(int prior, int next, std::vector<int>& reached) const;
    void NextGeneration() const;

    // Reused from one name to the next, so that testing the names of a storage allocates nothing
    // after the first; like all storage work, a pattern is used on one thread.
    struct TScratch
    {
        std::vector<unsigned> marks;  // the place at which each step was last reached
        unsigned generation = 0;
        std::vector<int> seeds;
        std::vector<int> current;
        std::vector<int> next;
    };

    std::vector<TStep> m_Steps;
    std::vector<std::bitset<256>> m_ByteSets;
    int m_iStart = 0;
    mutable TScratch m_Scratch;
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
