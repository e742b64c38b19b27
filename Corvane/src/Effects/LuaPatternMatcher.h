// Lua's string patterns (character classes, sets, the four repetitions, anchors, captures and
// position captures, back-references, %b and %f) matched under a budget of work, so that a
// pattern that backtracks without end, or reads a long set at every byte, fails soon instead of
// holding the program inside one library call, where no instruction hook can stop it. Every item
// tried and every byte of a set or a back-reference compared draws on the budget the caller hands
// in; several matchers may share it.
//
//   CLuaPatternBudget budget;
//   budget.Restart(1000000, deadline);
//   CLuaPatternMatcher matcher(subject, subjectLength, pattern, patternLength, budget);
//   const char* end = matcher.MatchAt(subject, pattern);
//   if (matcher.GetError()) Fail(matcher.GetError());
//
// It allocates nothing and holds nothing that needs destroying, so a Lua error may pass over it.
#pragma once

#include <cstddef>
#include <cstdint>

class CLuaPatternBudget;

class CLuaPatternMatcher
{
public:
    static constexpr int kMaxCaptures = 32;
    // Capture lengths that are no lengths: a capture still open, a position capture "()".
    static constexpr ptrdiff_t kCaptureUnfinished = -1;
    static constexpr ptrdiff_t kCapturePosition = -2;
    // Said by GetError when the budget's steps or its time ran out; every other error is the
    // pattern's fault.
    static const char* const kOutOfSteps;
    static const char* const kOutOfTime;

    struct SCapture
    {
        const char* pStart;
        ptrdiff_t iLength;
    };

    // Neither text is copied: both must outlive the matcher. The pattern ends at its first zero
    // byte, as Lua's own matcher reads it.
    CLuaPatternMatcher(const char* subject, size_t subjectLength, const char* pattern, size_t patternLength,
                       CLuaPatternBudget& budget);

    // The end of the match of the pattern from p (inside the pattern, after an anchor the caller
    // handled) at s (inside the subject), or null: no match, or an error. Clears the captures.
    const char* MatchAt(const char* s, const char* p);
    // The first error met, or null; once set, every later match fails at once.
    const char* GetError() const { return m_pError; }

    const char* GetSubject() const { return m_pSubject; }
    const char* GetSubjectEnd() const { return m_pSubjectEnd; }
    const char* GetPatternEnd() const { return m_pPatternEnd; }
    // The captures of the last match.
    int GetCaptureCount() const { return m_iLevel; }
    const SCapture& GetCapture(int index) const { return m_Captures[index]; }

private:
    const char* Match(const char* s, const char* p);
    const char* MatchSteps(const char* s, const char* p);
    const char* MatchEscape(const char* s, const char*& p);
    const char* MatchRepetition(const char* s, const char* p, const char* classEnd, bool& carryOn);
    const char* ClassEnd(const char* p);
    bool SingleMatch(int c, const char* p, const char* classEnd);
    bool MatchSet(int c, const char* p, const char* closing);
    const char* MaxExpand(const char* s, const char* p, const char* classEnd);
    const char* MinExpand(const char* s, const char* p, const char* classEnd);
    const char* StartCapture(const char* s, const char* p, ptrdiff_t what);
    const char* EndCapture(const char* s, const char* p);
    const char* MatchBalance(const char* s, const char* p);
    const char* MatchBackReference(const char* s, int digit);
    // False (and the error set) when the budget is spent.
    bool Step(uint64_t count = 1);
    // Keeps the first error; answers null for the caller to return.
    const char* Fail(const char* message);

    const char* m_pSubject;
    const char* m_pSubjectEnd;
    const char* m_pPatternEnd;
    CLuaPatternBudget& m_Budget;
    const char* m_pError = nullptr;
    int m_iDepth = 0;
    int m_iLevel = 0;
    SCapture m_Captures[kMaxCaptures] = {};
};
