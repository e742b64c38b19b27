// The bounded pattern functions give what LuaJIT's own give, call for call (a table of calls run in
// an effect text's state and in a plain LuaJIT state), and a search that would take longer than its
// budget fails soon, whichever function and however it is called.
#include "LuaPatternFunctions.h"

#include "Engine/Effects/LuaEnvironment.h"
#include "LuaPatternBudget.h"
#include "LuaPatternMatcher.h"
#include "LuaStateLimits.h"
#include "SecondsTaken.h"
#include "Testing/LuaCallResults.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace
{
class LuaPatternFunctions : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(0, luaL_dostring(Bounded(), kLuaResultFunctions)); }

    lua_State* Bounded() const { return m_Environment.GetState(); }
    lua_State* Reference() const { return m_pReference.get(); }

    CLuaEnvironment m_Environment;
    const LimitedLuaState m_pReference = OpenReferenceLuaState();
};
}  // namespace

TEST_F(LuaPatternFunctions, AnswerAsLuasOwn)
{
    const char* const calls[] = {
        // find: plain and pattern searches, start positions, anchors, captures.
        "string.find('hello world', 'o w')", "string.find('hello', 'l+')", "string.find('hello', 'xyz')",
        "string.find('hello', '')", "string.find('hello', '', 6)", "string.find('hello', '', 10)",
        "string.find('hello', 'l', -2)", "string.find('hello', 'l', -10)", "string.find('hello', 'l', 0)",
        "string.find('a.b', '.', 1, true)", "string.find('a+b', '+', 1, true)", "string.find('a.b', '.', 1, false)",
        "string.find('a\\0b', '\\0')", "string.find('a\\0b', 'a\\0b')", "string.find('a\\0b', 'a\\0.')",
        "string.find('a\\0b', '%z')", "string.find('key = value', '(%w+)%s*=%s*(%w+)')",
        "string.find('THE (quick) fox', '%((%a+)%)')", "string.find('f(a(b)c)d', '%b()')",
        "string.find('THE quick', '%f[%a]%a+', 4)", "string.find('hello', '()ll()')", "string.find('aaab', 'a-b')",
        "string.find('abcabc', '(abc)%1')", "string.find('x]', '[]]')", "string.find('a-z', '[a%-z]+')",
        "string.find('hello', '[^aeiou]+')", "string.find('hello', 'h.?e')", "string.find('hello', '^e')",
        "string.find('hello', 'o$')", "string.find('a$b', '$b')", "string.find('x', '[%a-]')",
        "string.find('Az09_', '[A-Z][a-z]%d+%p')", "string.find('\\t x', '%S')", "string.find('abc', '[a-]')",
        "string.find('', '')", "string.find('', 'x*')", "string.find(12345, 3)", "('hello'):find('l')",
        // match.
        "string.match('key=val', '(%w+)=(%w+)')", "string.match('hello', '.-')", "string.match('hello', '()')",
        "string.match('abc', 'b', -1)", "string.match('2024-01-02', '(%d+)-(%d+)-(%d+)')",
        "string.match('  trim me  ', '^%s*(.-)%s*$')", "string.match('[[x]]', '%[(%b[])%]')",
        "string.match('aXb', '%u')", "string.match('', '.*')",
        // Classes: %g is every printable character but the blank; bytes past 127 are of no class.
        "string.find('  a b', '%g+')", "string.gsub('a b\\t\\0c~', '%G', '_')", "string.match(' \\t!x', '[%g]')",
        "string.find('\\127 \\128\\255', '%g')", "string.gsub('x y', '[^%G]', '.')", "string.gsub('gG', '%g', 'g')",
        "string.find('\\233\\160\\133', '[%a%s%p%c%w%x%l%u%d]')", "string.gsub('\\233\\160\\127\\t', '%C', '_')", "string.match('hello', '(h)(e)(l)(l)(o)')",
        "('x=1'):match('=(%d)')",
        // gmatch.
        "Collect(string.gmatch('one two  three', '%a+'))", "Collect(string.gmatch('k1=v1, k2=v2', '(%w+)=(%w+)'))",
        "Collect(string.gmatch('abc', ''))", "Collect(string.gmatch('abc', '()'))",
        "Collect(string.gmatch('a,b,,c', '([^,]*)'))", "Collect(string.gmatch('^a^a', '^a'))",
        // gsub: replacement texts, tables, functions, counts, anchors.
        "string.gsub('hello world', 'o', '0')", "string.gsub('hello', '', '-')",
        "string.gsub('hello world', '(%w+)', '<%1>')", "string.gsub('hello', 'l', '%%')",
        "string.gsub('hello', 'l', '%0%0')", "string.gsub('a.b', '%.', '%%.')", "string.gsub('x y', '%s', '%z')",
        "string.gsub('abc', '%w', {a = '1', b = 2})", "string.gsub('abc', '%w', function(c) return c:upper() end)",
        "string.gsub('abc', '%w', function() return false end)", "string.gsub('hello hello', 'hello', 'bye', 1)",
        "string.gsub('hello', 'l', 'L', 0)", "string.gsub('aaa', '^a', 'b')", "string.gsub('abc', 'b', 5)",
        "string.gsub('', '', 'x')", "string.gsub('abc', '(b)()', '%2')", "('abc'):gsub('b', 'B')",
        // Errors.
        "string.find('a', '%')", "string.find('a', '[a')", "string.find('a', '(a')", "string.find('a', 'a)')",
        "string.find('a', '%1')", "string.find('a', '%f')", "string.find('a', '%b')", "string.find('a', '%bx')",
        "string.find(string.rep('a', 40), string.rep('(a)', 33))", "string.find(string.rep('a', 300), string.rep('a?', 300))",
        "string.find(nil, 'x')", "string.find('abc', nil)", "string.match('abc', '((a)')",
        "string.gsub('abc', '%w', '%2')", "string.gsub('abc', '%w', {a = true})",
        "string.gsub('abc', '%w', function() return {} end)", "string.gsub('abc', 'b')", "string.gsub('abc', 'b', '%')",
        "string.gmatch('abc')", "string.gsub('abc', '(b)', function() error('inner') end)",
    };
    for (const char* call : calls)
        EXPECT_EQ(LuaCallResults(Reference(), call), LuaCallResults(Bounded(), call)) << call;
    EXPECT_EQ("boolean:true,number:3,number:4", LuaCallResults(Bounded(), "string.find('hello', 'l+')"));
    EXPECT_EQ("boolean:true,string:<hello> <world>,number:2", LuaCallResults(Bounded(), "string.gsub('hello world', '(%w+)', '<%1>')"));
}

// Searches that backtrack without end, or compare long strings at every place: each fails on the
// step budget, soon, through any of the functions, and a pcall does not let the chunk go on.
TEST_F(LuaPatternFunctions, SearchesPastTheirBudgetFailSoon)
{
    const std::string endless = "string.rep('a', 40), string.rep('a*', 40) .. 'b'";
    const std::string calls[] = {
        "string.find(" + endless + ")",
        "string.match(" + endless + ")",
        "Collect(string.gmatch(" + endless + "))",
        "string.gsub(" + endless + ", 'x')",
        "string.gsub('aaaa', 'a', function() return string.find(" + endless + ") end)",
        "string.find(string.rep('a', 2^22), string.rep('a', 2^20) .. 'b', 1, true)",
        "string.find(string.rep('a', 2^22), string.rep('a', 2^20) .. 'b')",
        "string.rep('a', 40):find(string.rep('a-', 40) .. 'b')",
        "string.find(string.rep('(', 2^20), string.rep('%b()', 8))",
    };
    const std::string error = "the pattern searches took more than " + std::to_string(kMaxLuaPatternSteps) + " steps";
    for (const std::string& call : calls)
    {
        std::string results;
        EXPECT_LT(SecondsTaken([&] { results = LuaCallResults(Bounded(), call); }), 2.0) << call;
        // The pcall around the call does not catch it: the chunk fails as a whole.
        EXPECT_EQ("chunk failed: " + error, results) << call;
    }
}

// A long set is read at every byte it is compared with, and a replacement is read and written at
// every match: that work counts byte by byte, so each of these fails on the step budget however
// few items it tries.
TEST_F(LuaPatternFunctions, WorkInsideOneItemCountsAgainstTheBudget)
{
    const char* const calls[] = {
        "string.find(string.rep('a', 3000), '[' .. string.rep('b', 10000) .. 'a]*c')",
        "string.find(('a'):rep(4000), '[' .. ('0-9'):rep(20000) .. 'a]*b')",
        "string.find(('a'):rep(4000), '[' .. ('0-9'):rep(20000) .. 'a]b')",
        "string.find(('a'):rep(4000), '[^' .. ('%d'):rep(20000) .. ']-b')",
        "string.match(string.rep('a', 100000), '%f[' .. string.rep('b', 100000) .. 'a]x')",
        "Collect(string.gmatch(string.rep('a', 3000), '[' .. string.rep('b', 10000) .. 'a]+c'))",
        "string.gsub(string.rep('a', 3000), '[' .. string.rep('b', 10000) .. 'a]', 'x')",
        "string.gsub(string.rep('a', 20000), '', string.rep('%0', 100000))",
        "string.gsub(string.rep('a', 20000), '(a)', string.rep('%1', 100000))",
        "string.gsub(string.rep('a', 20000), 'a', {a = string.rep('x', 100000)})",
        "string.gsub(string.rep('a', 20000), 'a', function() return string.rep('x', 100000) end)",
        "string.find('', string.rep('x', 2^24))",
    };
    const std::string error = "chunk failed: the pattern searches took more than " + std::to_string(kMaxLuaPatternSteps) + " steps";
    for (const char* call : calls)
        EXPECT_EQ(error, LuaCallResults(Bounded(), call)) << call;
}

// The chunk's deadline is looked at inside a long search too, where no instruction hook runs.
TEST_F(LuaPatternFunctions, ASearchPastTheDeadlineFailsOnTheTime)
{
    RestartLuaInstructionBudget(Bounded());
    std::this_thread::sleep_for(std::chrono::milliseconds(kMaxLuaBlockMilliseconds + 100));
    ASSERT_NE(0, luaL_dostring(Bounded(), "string.find(string.rep('a', 40), string.rep('a*', 40) .. 'b')"));
    const std::string error = lua_tostring(Bounded(), -1);
    EXPECT_NE(std::string::npos, error.find("the code ran longer than " + std::to_string(kMaxLuaBlockMilliseconds) + " ms"))
        << error;
}

TEST(LuaPatternMatcher, StepsComeFromTheSharedBudget)
{
    const std::string subject(30, 'a');
    CLuaPatternBudget budget;
    budget.Restart(1000, CLuaPatternBudget::Clock::now() + std::chrono::hours(1));
    const std::string plain = "a+";
    CLuaPatternMatcher first(subject.data(), subject.size(), plain.data(), plain.size(), budget);
    EXPECT_EQ(subject.data() + subject.size(), first.MatchAt(subject.data(), plain.data()));
    const uint64_t afterFirst = budget.GetStepsLeft();
    EXPECT_LT(afterFirst, 1000u);
    EXPECT_GT(afterFirst, 900u) << "a greedy run costs about a step a character";

    const std::string hostile = [] {
        std::string pattern;
        for (int i = 0; i < 30; ++i)
            pattern += "a*";
        return pattern + "b";
    }();
    CLuaPatternMatcher second(subject.data(), subject.size(), hostile.data(), hostile.size(), budget);
    EXPECT_EQ(nullptr, second.MatchAt(subject.data(), hostile.data()));
    EXPECT_EQ(CLuaPatternMatcher::kOutOfSteps, second.GetError());
    EXPECT_EQ(0u, budget.GetStepsLeft());
    EXPECT_EQ(nullptr, second.MatchAt(subject.data(), plain.data())) << "an error stays";
}
