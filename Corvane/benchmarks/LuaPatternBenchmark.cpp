// Prints what the pattern budget's steps cost: each of the dearest shapes of work the string
// library's pattern functions do (items backtracked, long sets read, frontiers, replacements read
// and written, replacement functions called, plain comparisons), run in an effect text's Lua state
// with its whole budgets, with the bound it ended on, the steps it took, the time and the steps a
// second. Every shape should end on the step bound well within the block's time, so a step of any
// kind costs at most a tenth of a microsecond. Then random searches (as many as the first argument
// says, 2,000 unless given) of the shapes that make a matcher slow: how they ended, the slowest,
// and every answer that differs from LuaJIT's own string functions. Run it from the build folder:
//   cd build && ../tools/wine-run.sh Corvane/Effects/LuaPatternBenchmark.exe [searches]
#include "Engine/Effects/LuaEnvironment.h"
#include "LuaPatternBudget.h"
#include "LuaStateLimits.h"
#include "Testing/LuaCallResults.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace
{
struct SShape
{
    const char* pWhat;
    const char* pCode;
};

const SShape kShapes[] = {
    {"nested repetitions backtracking", "string.find(string.rep('a', 40), string.rep('a*', 40) .. 'b')"},
    {"lazy repetitions backtracking", "string.find(string.rep('a', 40), string.rep('a-', 40) .. 'b')"},
    {"one item tried at every place", "string.find(string.rep('a', 2^24), 'b.')"},
    {"optional items nested", "string.find(string.rep('a', 200), string.rep('a?', 190) .. 'b')"},
    {"captures nested", "string.find(string.rep('a', 40), string.rep('(a*)', 30) .. 'b')"},
    {"a long set at every byte", "string.find(string.rep('a', 3000), '[' .. string.rep('b', 10000) .. 'a]*c')"},
    {"a set of ranges at every byte", "string.find(('a'):rep(4000), '[' .. ('0-9'):rep(20000) .. 'a]*b')"},
    {"a set of classes at every byte", "string.find(('a'):rep(4000), '[' .. ('%d'):rep(20000) .. 'a]*b')"},
    {"a short set at every byte", "string.find(string.rep('a', 2^24), '[bcd]')"},
    {"a frontier with a long set", "string.find(string.rep('a', 100000), '%f[' .. string.rep('b', 100000) .. 'a]x')"},
    {"balanced runs", "string.find(string.rep('(', 2^20), string.rep('%b()', 8))"},
    {"back-references", "string.find(string.rep('a', 2^16), '(' .. string.rep('a', 2^10) .. ')%1b')"},
    {"plain comparisons", "string.find(string.rep('a', 2^22), string.rep('a', 2^20) .. 'b', 1, true)"},
    {"a replacement text read", "string.gsub(string.rep('a', 20000), '', string.rep('x', 100000))"},
    {"whole-match expansions", "string.gsub(string.rep('a', 20000), '', string.rep('%0', 100000))"},
    {"capture expansions", "string.gsub(string.rep('ab', 2^20), '(a)', '%1%1%1%1%1%1%1%1')"},
    {"a table's replacements", "string.gsub(string.rep('a', 2^24), '', {})"},
    {"a library function's replacements", "string.gsub(string.rep('a', 2^24), '', string.lower)"},
    {"a Lua function's replacements", "string.gsub(string.rep('a', 2^24), '', function() end)"},
    {"empty matches copied", "string.gsub(string.rep('a', 2^24), 'x*', '')"},
    {"matches iterated", "for _ in string.gmatch(string.rep('a', 2^24), 'a') do end"},
    {"a long pattern read at every call", "local p = string.rep('x', 2^16) for i = 1, 1e6 do string.find('', p) end"},
};

// Steps the chunk took, the time it took, and how it ended.
void Measure(lua_State* state, const SShape& shape)
{
    RestartLuaInstructionBudget(state);
    const auto start = std::chrono::steady_clock::now();
    const int status = luaL_dostring(state, shape.pCode);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const uint64_t steps = kMaxLuaPatternSteps - LuaPatternBudget(state).GetStepsLeft();
    std::string ending = status == 0 ? "finished" : lua_tostring(state, -1);
    const size_t where = ending.find("]:1: ");
    if (where != std::string::npos)
        ending = ending.substr(where + 5);
    lua_settop(state, 0);
    printf("%-36s %9.1f ms %10llu steps %8.1f M steps/s  %s\n", shape.pWhat, seconds * 1000.0,
           static_cast<unsigned long long>(steps), seconds > 0.0 ? steps / seconds / 1e6 : 0.0, ending.c_str());
    fflush(stdout);
}

// Random calls built from the items that cost a matcher most: repetitions nested and backtracked,
// long sets, frontiers, balances, captures and back-references, long subjects and replacements.
class CRandomSearches
{
public:
    explicit CRandomSearches(unsigned seed) : m_Random(seed) {}

    std::string NextCall()
    {
        const std::string subject = Subject();
        const std::string pattern = Pattern();
        switch (Below(6))
        {
        case 0: return "string.match(" + subject + ", " + pattern + ")";
        case 1: return "Collect(string.gmatch(" + subject + ", " + pattern + "))";
        case 2: return "string.gsub(" + subject + ", " + pattern + ", " + Replacement() + ")";
        default: return "string.find(" + subject + ", " + pattern + ")";
        }
    }

private:
    int Below(int count) { return std::uniform_int_distribution<int>(0, count - 1)(m_Random); }
    template <size_t Count>
    const char* OneOf(const char* const (&choices)[Count]) { return choices[Below(static_cast<int>(Count))]; }
    int Count() { return Below(2) ? 1 + Below(40) : 1 << Below(18); }

    std::string Subject()
    {
        static const char* const kPieces[] = {"a", "b", "ab", "aab", "(", "()", "(a)", "a b", "0a"};
        std::string subject = "string.rep('" + std::string(OneOf(kPieces)) + "', " + std::to_string(Count()) + ")";
        if (Below(2))
            subject += " .. '" + std::string(OneOf(kPieces)) + "'";
        return subject;
    }

    std::string Item()
    {
        static const char* const kSingles[] = {"a", "b", ".", "%a", "%w", "%g", "%s", "%d", "[ab]", "[^a]", "[a-c%d]", "(", ")"};
        static const char* const kSetBodies[] = {"b", "0-9", "%d", "c", "%s"};
        static const char* const kRepetitions[] = {"", "*", "+", "-", "?"};
        switch (Below(8))
        {
        case 0:
            return "' .. '" + std::string(Below(2) ? "%f" : "") + "[" + (Below(3) ? "" : "^") + "' .. string.rep('" +
                   OneOf(kSetBodies) + "', " + std::to_string(Count()) + ") .. 'a]" + OneOf(kRepetitions);
        case 1: return "%f[a]";
        case 2: return "%b()";
        case 3: return Below(2) ? "(a*)" : "%1";
        case 4:
            return "' .. string.rep('" + std::string(OneOf(kSingles)) + OneOf(kRepetitions) + "', " + std::to_string(1 + Below(40)) +
                   ") .. '";
        default: return std::string(OneOf(kSingles)) + OneOf(kRepetitions);
        }
    }

    std::string Pattern()
    {
        std::string pattern = Below(4) ? "'" : "'^";
        for (int items = 1 + Below(6); items > 0; --items)
            pattern += Item();
        return pattern + (Below(4) ? "'" : "$'");
    }

    std::string Replacement()
    {
        static const char* const kReplacements[] = {"'x'", "'%0%0'", "'%1'", "string.rep('%0', 100000)", "{}", "string.lower",
                                                     "function(c) return c end", "string.rep('x', 100000)"};
        return OneOf(kReplacements);
    }

    std::mt19937 m_Random;
};

void RunRandomSearches(lua_State* bounded, int searches)
{
    const LimitedLuaState reference = OpenReferenceLuaState();
    // The shapes above left the state failing every instruction until its budgets are whole again.
    RestartLuaInstructionBudget(bounded);
    luaL_dostring(bounded, kLuaResultFunctions);
    CRandomSearches random(59);
    int answered = 0, outOfSteps = 0, outOfTime = 0, otherwise = 0, differing = 0;
    double slowest = 0.0;
    std::string slowestCall;
    for (int i = 0; i < searches; ++i)
    {
        const std::string call = random.NextCall();
        const auto start = std::chrono::steady_clock::now();
        const std::string results = LuaCallResults(bounded, call);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (seconds > slowest)
        {
            slowest = seconds;
            slowestCall = call;
        }
        if (results.find("the pattern searches took more than") != std::string::npos)
        {
            ++outOfSteps;
            continue;
        }
        if (results.find("the code ran longer than") != std::string::npos)
        {
            ++outOfTime;
            continue;
        }
        if (results.find("chunk failed: ") == 0)
        {
            ++otherwise;
            continue;
        }
        ++answered;
        // Within the budget the search is small, so LuaJIT's own matcher answers it soon too.
        const std::string expected = LuaCallResults(reference.get(), call);
        if (expected != results)
        {
            ++differing;
            printf("differs: %s\n  LuaJIT: %.200s\n  ours:   %.200s\n", call.c_str(), expected.c_str(), results.c_str());
        }
    }
    printf("%d random searches: %d answered (%d unlike LuaJIT's), %d out of steps, %d out of time, %d failed otherwise\n",
           searches, answered, differing, outOfSteps, outOfTime, otherwise);
    printf("slowest %.1f ms: %s\n", slowest * 1000.0, slowestCall.c_str());
}
}  // namespace

int main(int argc, char** argv)
{
    const int searches = argc > 1 ? atoi(argv[1]) : 2000;
    CLuaEnvironment environment;
    for (const SShape& shape : kShapes)
        Measure(environment.GetState(), shape);
    RunRandomSearches(environment.GetState(), searches);
    return 0;
}
