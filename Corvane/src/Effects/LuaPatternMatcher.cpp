#include "LuaPatternMatcher.h"

#include <cctype>
#include <cstring>

namespace
{
constexpr char kEscape = '%';
// Nested items (captures, repetitions tried in turn) deeper than this fail the pattern, as in
// LuaJIT's own matcher: it keeps the C stack small whatever the pattern.
constexpr int kMaxDepth = 200;

constexpr char kEndsWithEscape[] = "malformed pattern (ends with '%')";
constexpr char kMissingBracket[] = "malformed pattern (missing ']')";
constexpr char kFrontierWithoutSet[] = "missing '[' after '%f' in pattern";
constexpr char kUnbalanced[] = "unbalanced pattern";
constexpr char kTooManyCaptures[] = "too many captures";
constexpr char kInvalidPatternCapture[] = "invalid pattern capture";
constexpr char kInvalidCaptureIndex[] = "invalid capture index";
constexpr char kTooComplex[] = "pattern too complex";

int Byte(char c)
{
    return static_cast<unsigned char>(c);
}

// %a, %d and the other classes (upper case: the complement); any other letter is itself.
bool MatchClass(int c, int classLetter)
{
    bool result = false;
    switch (std::tolower(classLetter))
    {
    case 'a': result = std::isalpha(c) != 0; break;
    case 'c': result = std::iscntrl(c) != 0; break;
    case 'd': result = std::isdigit(c) != 0; break;
    case 'l': result = std::islower(c) != 0; break;
    case 'p': result = std::ispunct(c) != 0; break;
    case 's': result = std::isspace(c) != 0; break;
    case 'u': result = std::isupper(c) != 0; break;
    case 'w': result = std::isalnum(c) != 0; break;
    case 'x': result = std::isxdigit(c) != 0; break;
    case 'z': result = c == 0; break;
    default: return classLetter == c;
    }
    return std::isupper(classLetter) ? !result : result;
}

// A set from its '[' to its closing ']' (which ClassEnd found).
bool MatchSet(int c, const char* p, const char* closing)
{
    bool in = true;
    if (p[1] == '^')
    {
        in = false;
        ++p;
    }
    while (++p < closing)
    {
        if (*p == kEscape)
        {
            ++p;
            if (MatchClass(c, Byte(*p)))
                return in;
        }
        else if (p[1] == '-' && p + 2 < closing)
        {
            p += 2;
            if (Byte(p[-2]) <= c && c <= Byte(*p))
                return in;
        }
        else if (Byte(*p) == c)
        {
            return in;
        }
    }
    return !in;
}
}  // namespace

const char* const CLuaPatternMatcher::kOutOfSteps = "out of steps";

CLuaPatternMatcher::CLuaPatternMatcher(const char* subject, size_t subjectLength, const char* pattern,
                                       size_t patternLength, uint64_t& stepsLeft)
    : m_pSubject(subject),
      m_pSubjectEnd(subject + subjectLength),
      m_pPatternEnd(pattern + strnlen(pattern, patternLength)),
      m_uStepsLeft(stepsLeft)
{
}

const char* CLuaPatternMatcher::MatchAt(const char* s, const char* p)
{
    m_iLevel = 0;
    m_iDepth = 0;
    return m_pError ? nullptr : Match(s, p);
}

bool CLuaPatternMatcher::Step(uint64_t count)
{
    if (m_uStepsLeft < count)
    {
        m_uStepsLeft = 0;
        Fail(kOutOfSteps);
        return false;
    }
    m_uStepsLeft -= count;
    return true;
}

const char* CLuaPatternMatcher::Fail(const char* message)
{
    if (!m_pError)
        m_pError = message;
    return nullptr;
}

const char* CLuaPatternMatcher::Match(const char* s, const char* p)
{
    if (m_iDepth >= kMaxDepth)
        return Fail(kTooComplex);
    ++m_iDepth;
    const char* const end = MatchSteps(s, p);
    --m_iDepth;
    return end;
}

// One item after the other; an item that must try several lengths hands the rest of the pattern
// to Match again.
const char* CLuaPatternMatcher::MatchSteps(const char* s, const char* p)
{
    while (Step())
    {
        if (p == m_pPatternEnd)
            return s;
        if (*p == '(')
            return p + 1 < m_pPatternEnd && p[1] == ')' ? StartCapture(s, p + 2, kCapturePosition)
                                                        : StartCapture(s, p + 1, kCaptureUnfinished);
        if (*p == ')')
            return EndCapture(s, p + 1);
        if (*p == '$' && p + 1 == m_pPatternEnd)
            return s == m_pSubjectEnd ? s : nullptr;
        if (*p == kEscape && p + 1 < m_pPatternEnd && (p[1] == 'b' || p[1] == 'f' || std::isdigit(Byte(p[1]))))
        {
            s = MatchEscape(s, p);
            if (!s)
                return nullptr;
            continue;
        }
        const char* const classEnd = ClassEnd(p);
        if (!classEnd)
            return nullptr;
        bool carryOn = false;
        const char* const end = MatchRepetition(s, p, classEnd, carryOn);
        if (!carryOn)
            return end;
        s = end;
        p = classEnd + (classEnd < m_pPatternEnd && *classEnd == '?' ? 1 : 0);
    }
    return nullptr;
}

// %b, %f and back-references: s after the item (null when it does not match) and p past it.
const char* CLuaPatternMatcher::MatchEscape(const char* s, const char*& p)
{
    if (p[1] == 'b')
    {
        s = MatchBalance(s, p + 2);
        p += 4;
        return s;
    }
    if (p[1] == 'f')
    {
        p += 2;
        if (p == m_pPatternEnd || *p != '[')
            return Fail(kFrontierWithoutSet);
        const char* const classEnd = ClassEnd(p);
        if (!classEnd)
            return nullptr;
        const int previous = s == m_pSubject ? 0 : Byte(s[-1]);
        const int current = s < m_pSubjectEnd ? Byte(*s) : 0;
        if (MatchSet(previous, p, classEnd - 1) || !MatchSet(current, p, classEnd - 1))
            return nullptr;
        p = classEnd;
        return s;
    }
    s = MatchBackReference(s, Byte(p[1]));
    p += 2;
    return s;
}

// The single item from p to classEnd with what follows it: carryOn set when the match goes on at
// the returned position with the next item; otherwise the returned end is the whole answer.
const char* CLuaPatternMatcher::MatchRepetition(const char* s, const char* p, const char* classEnd, bool& carryOn)
{
    const bool matches = s < m_pSubjectEnd && SingleMatch(Byte(*s), p, classEnd);
    const char repetition = classEnd < m_pPatternEnd ? *classEnd : '\0';
    switch (repetition)
    {
    case '?':
        if (matches)
        {
            const char* const end = Match(s + 1, classEnd + 1);
            if (end || m_pError)
                return end;
        }
        carryOn = true;
        return s;
    case '*':
        return MaxExpand(s, p, classEnd);
    case '+':
        return matches ? MaxExpand(s + 1, p, classEnd) : nullptr;
    case '-':
        return MinExpand(s, p, classEnd);
    default:
        if (!matches)
            return nullptr;
        carryOn = true;
        return s + 1;
    }
}

const char* CLuaPatternMatcher::ClassEnd(const char* p)
{
    const char c = *p++;
    if (c == kEscape)
        return p < m_pPatternEnd ? p + 1 : Fail(kEndsWithEscape);
    if (c != '[')
        return p;
    if (p < m_pPatternEnd && *p == '^')
        ++p;
    // The first character of a set is taken as it is, so "[]]" holds a ']'.
    do
    {
        if (p >= m_pPatternEnd)
            return Fail(kMissingBracket);
        if (*p++ == kEscape && p < m_pPatternEnd)
            ++p;
    } while (p >= m_pPatternEnd || *p != ']');
    return p + 1;
}

bool CLuaPatternMatcher::SingleMatch(int c, const char* p, const char* classEnd) const
{
    switch (*p)
    {
    case '.': return true;
    case kEscape: return MatchClass(c, Byte(p[1]));
    case '[': return MatchSet(c, p, classEnd - 1);
    default: return Byte(*p) == c;
    }
}

const char* CLuaPatternMatcher::MaxExpand(const char* s, const char* p, const char* classEnd)
{
    ptrdiff_t count = 0;
    while (s + count < m_pSubjectEnd && SingleMatch(Byte(s[count]), p, classEnd))
    {
        if (!Step())
            return nullptr;
        ++count;
    }
    // The longest first, then shorter ones until the rest matches.
    for (; count >= 0; --count)
    {
        const char* const end = Match(s + count, classEnd + 1);
        if (end || m_pError)
            return end;
    }
    return nullptr;
}

const char* CLuaPatternMatcher::MinExpand(const char* s, const char* p, const char* classEnd)
{
    for (;;)
    {
        const char* const end = Match(s, classEnd + 1);
        if (end || m_pError)
            return end;
        if (s >= m_pSubjectEnd || !SingleMatch(Byte(*s), p, classEnd))
            return nullptr;
        ++s;
    }
}

const char* CLuaPatternMatcher::StartCapture(const char* s, const char* p, ptrdiff_t what)
{
    if (m_iLevel >= kMaxCaptures)
        return Fail(kTooManyCaptures);
    m_Captures[m_iLevel] = {s, what};
    ++m_iLevel;
    const char* const end = Match(s, p);
    if (!end)
        --m_iLevel;
    return end;
}

const char* CLuaPatternMatcher::EndCapture(const char* s, const char* p)
{
    int open = m_iLevel - 1;
    while (open >= 0 && m_Captures[open].iLength != kCaptureUnfinished)
        --open;
    if (open < 0)
        return Fail(kInvalidPatternCapture);
    m_Captures[open].iLength = s - m_Captures[open].pStart;
    const char* const end = Match(s, p);
    if (!end)
        m_Captures[open].iLength = kCaptureUnfinished;
    return end;
}

const char* CLuaPatternMatcher::MatchBalance(const char* s, const char* p)
{
    if (p + 1 >= m_pPatternEnd)
        return Fail(kUnbalanced);
    if (s >= m_pSubjectEnd || *s != *p)
        return nullptr;
    const char open = p[0];
    const char close = p[1];
    int depth = 1;
    while (++s < m_pSubjectEnd)
    {
        if (!Step())
            return nullptr;
        if (*s == close)
        {
            if (--depth == 0)
                return s + 1;
        }
        else if (*s == open)
        {
            ++depth;
        }
    }
    return nullptr;
}

const char* CLuaPatternMatcher::MatchBackReference(const char* s, int digit)
{
    const int index = digit - '1';
    if (index < 0 || index >= m_iLevel || m_Captures[index].iLength == kCaptureUnfinished)
        return Fail(kInvalidCaptureIndex);
    const ptrdiff_t length = m_Captures[index].iLength;
    // A position capture holds no text, so nothing equals it.
    if (length < 0 || m_pSubjectEnd - s < length)
        return nullptr;
    if (!Step(static_cast<uint64_t>(length)))
        return nullptr;
    return std::memcmp(m_Captures[index].pStart, s, static_cast<size_t>(length)) == 0 ? s + length : nullptr;
}
