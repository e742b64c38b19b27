#include "LuaPatternMatcher.h"

#include "LuaPatternBudget.h"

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

constexpr int Byte(char c)
{
    return static_cast<unsigned char>(c);
}

// The kinds of the 128 ASCII characters, as Lua's own matcher sees them: no byte past 127 is of
// any kind, whatever the C library's locale says.
enum : uint8_t
{
    kControl = 1,
    kSpace = 2,
    kPunctuation = 4,
    kDigit = 8,
    kHexDigit = 16,
    kUpper = 32,
    kLower = 64,
};

constexpr uint8_t KindOf(int c)
{
    if (c < 32 || c == 127)
        return static_cast<uint8_t>(kControl | ((c >= '\t' && c <= '\r') ? kSpace : 0));
    if (c == ' ')
        return kSpace;
    if (c >= '0' && c <= '9')
        return kDigit | kHexDigit;
    if (c >= 'A' && c <= 'Z')
        return static_cast<uint8_t>(kUpper | (c <= 'F' ? kHexDigit : 0));
    if (c >= 'a' && c <= 'z')
        return static_cast<uint8_t>(kLower | (c <= 'f' ? kHexDigit : 0));
    return c < 128 ? kPunctuation : 0;
}

struct SCharacterClass
{
    char cLetter;
    uint8_t uKinds;
};

// %a, %d and the other class letters; upper case is the complement. %z is the zero byte.
constexpr SCharacterClass kCharacterClasses[] = {
    {'a', kUpper | kLower},
    {'c', kControl},
    {'d', kDigit},
    {'g', kUpper | kLower | kDigit | kPunctuation},
    {'l', kLower},
    {'p', kPunctuation},
    {'s', kSpace},
    {'u', kUpper},
    {'w', kUpper | kLower | kDigit},
    {'x', kHexDigit},
};

constexpr int kKindTableSize = 256;

struct SKindTable
{
    uint8_t uKinds[kKindTableSize] = {};
};

constexpr SKindTable MakeCharacterKinds()
{
    SKindTable table;
    for (int c = 0; c < kKindTableSize; ++c)
        table.uKinds[c] = KindOf(c);
    return table;
}

// The kinds a class letter stands for, by lower-case letter; 0 for a letter that is no class.
constexpr SKindTable MakeClassKinds()
{
    SKindTable table;
    for (const SCharacterClass& characterClass : kCharacterClasses)
        table.uKinds[Byte(characterClass.cLetter)] = characterClass.uKinds;
    return table;
}

constexpr SKindTable kCharacterKinds = MakeCharacterKinds();
constexpr SKindTable kClassKinds = MakeClassKinds();

bool IsDigit(int c)
{
    return (kCharacterKinds.uKinds[c] & kDigit) != 0;
}

// Whether c is of the class %letter; any letter that names no class, and any other character,
// stands for itself.
bool MatchClass(int c, int classLetter)
{
    const bool upper = classLetter >= 'A' && classLetter <= 'Z';
    const int lower = upper ? classLetter - 'A' + 'a' : classLetter;
    if (lower == 'z')
        return (c == 0) != upper;
    const uint8_t kinds = kClassKinds.uKinds[lower];
    if (kinds == 0)
        return classLetter == c;
    return ((kCharacterKinds.uKinds[c] & kinds) != 0) != upper;
}

// Whether c is in the set from its '[' to its closing ']' (which ClassEnd found); read tells how
// many bytes of the set were compared before the answer.
bool FindInSet(int c, const char* p, const char* closing, ptrdiff_t& read)
{
    const char* const open = p;
    bool in = true;
    if (p[1] == '^')
    {
        in = false;
        ++p;
    }
    bool found = false;
    while (!found && ++p < closing)
    {
        if (*p == kEscape)
        {
            ++p;
            found = MatchClass(c, Byte(*p));
        }
        else if (p[1] == '-' && p + 2 < closing)
        {
            p += 2;
            found = Byte(p[-2]) <= c && c <= Byte(*p);
        }
        else
        {
            found = Byte(*p) == c;
        }
    }
    read = (p < closing ? p : closing) - open;
    return found ? in : !in;
}
}  // namespace

const char* const CLuaPatternMatcher::kOutOfSteps = "out of steps";
const char* const CLuaPatternMatcher::kOutOfTime = "out of time";

CLuaPatternMatcher::CLuaPatternMatcher(const char* subject, size_t subjectLength, const char* pattern,
                                       size_t patternLength, CLuaPatternBudget& budget)
    : m_pSubject(subject),
      m_pSubjectEnd(subject + subjectLength),
      m_pPatternEnd(pattern + strnlen(pattern, patternLength)),
      m_Budget(budget)
{
}

const char* CLuaPatternMatcher::MatchAt(const char* s, const char* p)
{
    m_iLevel = 0;
    m_iDepth = 0;
    if (m_pError)
        return nullptr;
    const char* const end = Match(s, p);
    // A set compared past the budget answers as if it did not match; the error decides.
    return m_pError ? nullptr : end;
}

bool CLuaPatternMatcher::Step(uint64_t count)
{
    if (m_Budget.Spend(count))
        return true;
    Fail(m_Budget.GetBoundHit() == CLuaPatternBudget::EBound::Time ? kOutOfTime : kOutOfSteps);
    return false;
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
        if (*p == kEscape && p + 1 < m_pPatternEnd && (p[1] == 'b' || p[1] == 'f' || IsDigit(Byte(p[1]))))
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
        if (MatchSet(previous, p, classEnd - 1) || !MatchSet(current, p, classEnd - 1) || m_pError)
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

// A set's end is found again each time the set is met, so reading it costs a step a byte.
const char* CLuaPatternMatcher::ClassEnd(const char* p)
{
    const char* const open = p;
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
    return Step(static_cast<uint64_t>(p - open)) ? p + 1 : nullptr;
}

bool CLuaPatternMatcher::SingleMatch(int c, const char* p, const char* classEnd)
{
    switch (*p)
    {
    case '.': return true;
    case kEscape: return MatchClass(c, Byte(p[1]));
    case '[': return MatchSet(c, p, classEnd - 1);
    default: return Byte(*p) == c;
    }
}

// A set is read from its start at every byte it is compared with: each byte read is a step.
bool CLuaPatternMatcher::MatchSet(int c, const char* p, const char* closing)
{
    ptrdiff_t read = 0;
    const bool in = FindInSet(c, p, closing, read);
    return Step(static_cast<uint64_t>(read)) && in;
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
