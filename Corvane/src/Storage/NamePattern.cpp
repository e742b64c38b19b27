#include "Engine/Storage/NamePattern.h"

#include "Storage/NamePatternParser.h"

#include <algorithm>

namespace Storage
{
enum class CNamePattern::EStep : unsigned char
{
    Read,           // reads one byte of the set, then goes on to next
    Fork,           // goes on to next and other
    Pass,           // goes on to next without reading
    AtStart,        // goes on only before the first byte
    AtEnd,          // goes on only after the last byte
    AtWordEdge,     // goes on only between a word byte and another byte, or an end
    NotAtWordEdge,  // the opposite
    End,            // the whole pattern has matched
};

namespace
{
// The step that stands for a token that reads nothing, or End for a token that joins others.
CNamePattern::EStep StepOfToken(EToken kind)
{
    static const struct
    {
        EToken token;
        CNamePattern::EStep step;
    } kSteps[] = {
        {EToken::Bytes, CNamePattern::EStep::Read},
        {EToken::Empty, CNamePattern::EStep::Pass},
        {EToken::AtStart, CNamePattern::EStep::AtStart},
        {EToken::AtEnd, CNamePattern::EStep::AtEnd},
        {EToken::AtWordEdge, CNamePattern::EStep::AtWordEdge},
        {EToken::NotAtWordEdge, CNamePattern::EStep::NotAtWordEdge},
    };
    for (const auto& entry : kSteps)
    {
        if (entry.token == kind)
            return entry.step;
    }
    return CNamePattern::EStep::End;
}
}  // namespace

// A part of the automaton under construction: its first step and the ways out still to be tied,
// kept as a list threaded through those empty ways themselves (way = step * 2 + 1 for other).
struct CNamePattern::TFragment
{
    int start;
    int firstEnd;
    int lastEnd;
};

CNamePattern::CNamePattern(const char* pattern, ENameCase nameCase)
{
    std::vector<TFragment> fragments;
    const auto pop = [&fragments] {
        const TFragment fragment = fragments.back();
        fragments.pop_back();
        return fragment;
    };
    for (const TToken& token : ParseNamePattern(pattern, nameCase, m_ByteSets))
    {
        const EStep simple = StepOfToken(token.kind);
        if (simple != EStep::End)
        {
            const int step = AddStep(simple, token.bytes, -1, -1);
            fragments.push_back({step, step * 2, step * 2});
            continue;
        }
        TFragment last = pop();
        if (token.kind == EToken::Concat || token.kind == EToken::Alternate)
        {
            TFragment first = pop();
            if (token.kind == EToken::Concat)
            {
                Tie(first.firstEnd, last.start);
                fragments.push_back({first.start, last.firstEnd, last.lastEnd});
                continue;
            }
            Way(first.lastEnd) = last.firstEnd;
            fragments.push_back({AddStep(EStep::Fork, -1, first.start, last.start), first.firstEnd, last.lastEnd});
            continue;
        }
        const int fork = AddStep(EStep::Fork, -1, last.start, -1);
        if (token.kind == EToken::Optional)
        {
            Way(last.lastEnd) = fork * 2 + 1;
            fragments.push_back({fork, last.firstEnd, fork * 2 + 1});
            continue;
        }
        Tie(last.firstEnd, fork);
        fragments.push_back({token.kind == EToken::Star ? fork : last.start, fork * 2 + 1, fork * 2 + 1});
    }
    const TFragment whole = pop();
    Tie(whole.firstEnd, AddStep(EStep::End, -1, -1, -1));
    m_iStart = whole.start;
}

int CNamePattern::AddStep(EStep kind, int bytes, int next, int other)
{
    m_Steps.push_back({kind, bytes, next, other});
    return static_cast<int>(m_Steps.size() - 1);
}

int& CNamePattern::Way(int way)
{
    TStep& step = m_Steps[static_cast<size_t>(way / 2)];
    return way % 2 ? step.other : step.next;
}

void CNamePattern::Tie(int firstEnd, int target)
{
    for (int way = firstEnd; way != -1;)
    {
        int& slot = Way(way);
        way = slot;
        slot = target;
    }
}

void CNamePattern::AddReachable(int prior, int next, std::vector<int>& reached) const
{
    std::vector<int>& seeds = m_Scratch.seeds;
    const bool atWordEdge = IsWordByte(prior) != IsWordByte(next);
    while (!seeds.empty())
    {
        const int index = seeds.back();
        seeds.pop_back();
        unsigned& mark = m_Scratch.marks[static_cast<size_t>(index)];
        if (mark == m_Scratch.generation)
            continue;
        mark = m_Scratch.generation;
        const TStep& step = m_Steps[static_cast<size_t>(index)];
        switch (step.kind)
        {
        case EStep::Read:
        case EStep::End: reached.push_back(index); break;
        case EStep::Fork:
            seeds.push_back(step.other);
            seeds.push_back(step.next);
            break;
        case EStep::Pass: seeds.push_back(step.next); break;
        case EStep::AtStart:
            if (prior < 0)
                seeds.push_back(step.next);
            break;
        case EStep::AtEnd:
            if (next < 0)
                seeds.push_back(step.next);
            break;
        case EStep::AtWordEdge:
            if (atWordEdge)
                seeds.push_back(step.next);
            break;
        case EStep::NotAtWordEdge:
            if (!atWordEdge)
                seeds.push_back(step.next);
            break;
        }
    }
}

void CNamePattern::NextGeneration() const
{
    if (++m_Scratch.generation != 0)
        return;
    // After 2^32 places the marks start again from nothing.
    std::fill(m_Scratch.marks.begin(), m_Scratch.marks.end(), 0u);
    m_Scratch.generation = 1;
}

bool CNamePattern::Matches(const std::string& name) const
{
    const auto byteAt = [&name](size_t i) { return i < name.size() ? static_cast<int>(static_cast<unsigned char>(name[i])) : -1; };
    m_Scratch.marks.resize(m_Steps.size(), 0);
    std::vector<int>& current = m_Scratch.current;
    std::vector<int>& next = m_Scratch.next;
    current.clear();
    m_Scratch.seeds.assign(1, m_iStart);
    NextGeneration();
    AddReachable(-1, byteAt(0), current);
    for (size_t i = 0; i < name.size() && !current.empty(); ++i)
    {
        const int byte = byteAt(i);
        for (const int index : current)
        {
            const TStep& step = m_Steps[static_cast<size_t>(index)];
            if (step.kind == EStep::Read && m_ByteSets[static_cast<size_t>(step.bytes)][static_cast<size_t>(byte)])
                m_Scratch.seeds.push_back(step.next);
        }
        next.clear();
        NextGeneration();
        AddReachable(byte, byteAt(i + 1), next);
        current.swap(next);
    }
    for (const int index : current)
    {
        if (m_Steps[static_cast<size_t>(index)].kind == EStep::End)
            return true;
    }
    return false;
}
}  // namespace Storage
