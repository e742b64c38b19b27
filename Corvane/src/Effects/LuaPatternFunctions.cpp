#include "LuaPatternFunctions.h"

#include "Engine/Effects/LuaGlobals.h"
#include "LuaPatternBudget.h"
#include "LuaPatternMatcher.h"
#include "LuaStateLimits.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <cctype>
#include <cstring>

// These functions are called by Lua and raise Lua errors: they hold nothing that needs destroying
// (the matcher included), so an error may leave them at any point, and they throw no C++ exception.
namespace
{
constexpr char kSpecials[] = "^$*+?.([%-";
// A call of gsub's replacement function, or a look-up in its table, costs about as much time as
// this many pattern items tried (measured by the pattern benchmark), so that every kind of step
// costs about the same.
constexpr uint64_t kReplacementCallSteps = 16;

// A position argument counted from the end when negative, as the string library reads it.
ptrdiff_t RelativePosition(lua_Integer position, size_t length)
{
    if (position < 0)
        position += static_cast<lua_Integer>(length) + 1;
    return position >= 0 ? static_cast<ptrdiff_t>(position) : 0;
}

bool HasSpecials(const char* pattern, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        if (pattern[i] != '\0' && std::strchr(kSpecials, pattern[i]))
            return true;
    return false;
}

// Takes the steps for work about to be done, or fails the running chunk on its budget.
void Spend(lua_State* state, uint64_t steps)
{
    if (!LuaPatternBudget(state).Spend(steps))
        RaiseLuaPatternBudgetError(state);
}

// Each call reads its pattern through before it matches (for special characters, for its end).
void SpendPatternReading(lua_State* state, size_t patternLength)
{
    Spend(state, patternLength);
}

int RaiseMatchError(lua_State* state, const CLuaPatternMatcher& matcher)
{
    if (matcher.GetError() == CLuaPatternMatcher::kOutOfSteps || matcher.GetError() == CLuaPatternMatcher::kOutOfTime)
        return RaiseLuaPatternBudgetError(state);
    return luaL_error(state, "%s", matcher.GetError());
}

// The first place of the needle in the haystack, or null; each place compared costs the needle's
// length in steps.
const char* FindPlain(lua_State* state, const char* haystack, size_t haystackLength, const char* needle, size_t needleLength)
{
    if (needleLength == 0)
        return haystack;
    if (needleLength > haystackLength)
        return nullptr;
    const char* const last = haystack + (haystackLength - needleLength);
    for (const char* at = haystack; at <= last; ++at)
    {
        at = static_cast<const char*>(std::memchr(at, needle[0], static_cast<size_t>(last - at) + 1));
        if (!at)
            return nullptr;
        Spend(state, needleLength);
        if (std::memcmp(at, needle, needleLength) == 0)
            return at;
    }
    return nullptr;
}

// Capture i of the last match (the whole match s..end for capture 0 of a pattern without captures).
void PushCapture(lua_State* state, const CLuaPatternMatcher& matcher, int index, const char* s, const char* end)
{
    if (index >= matcher.GetCaptureCount())
    {
        if (index != 0)
            luaL_error(state, "invalid capture index");
        lua_pushlstring(state, s, static_cast<size_t>(end - s));
        return;
    }
    const CLuaPatternMatcher::SCapture& capture = matcher.GetCapture(index);
    if (capture.iLength == CLuaPatternMatcher::kCaptureUnfinished)
        luaL_error(state, "unfinished capture");
    if (capture.iLength == CLuaPatternMatcher::kCapturePosition)
        lua_pushinteger(state, static_cast<lua_Integer>(capture.pStart - matcher.GetSubject() + 1));
    else
        lua_pushlstring(state, capture.pStart, static_cast<size_t>(capture.iLength));
}

// Every capture, or the whole match when there are none and s is given; the count pushed.
int PushCaptures(lua_State* state, const CLuaPatternMatcher& matcher, const char* s, const char* end)
{
    const int count = matcher.GetCaptureCount() == 0 && s ? 1 : matcher.GetCaptureCount();
    luaL_checkstack(state, count, "too many captures");
    for (int i = 0; i < count; ++i)
        PushCapture(state, matcher, i, s, end);
    return count;
}

// find (positions, then captures) and match (captures).
int FindOrMatch(lua_State* state, bool find)
{
    size_t subjectLength = 0;
    size_t patternLength = 0;
    const char* const subject = luaL_checklstring(state, 1, &subjectLength);
    const char* pattern = luaL_checklstring(state, 2, &patternLength);
    SpendPatternReading(state, patternLength);
    ptrdiff_t start = RelativePosition(luaL_optinteger(state, 3, 1), subjectLength) - 1;
    if (start < 0)
        start = 0;
    else if (static_cast<size_t>(start) > subjectLength)
        start = static_cast<ptrdiff_t>(subjectLength);
    if (find && (lua_toboolean(state, 4) || !HasSpecials(pattern, patternLength)))
    {
        const char* const found = FindPlain(state, subject + start, subjectLength - static_cast<size_t>(start), pattern, patternLength);
        if (!found)
        {
            lua_pushnil(state);
            return 1;
        }
        lua_pushinteger(state, static_cast<lua_Integer>(found - subject + 1));
        lua_pushinteger(state, static_cast<lua_Integer>(found - subject + static_cast<ptrdiff_t>(patternLength)));
        return 2;
    }
    CLuaPatternMatcher matcher(subject, subjectLength, pattern, patternLength, LuaPatternBudget(state));
    const bool anchored = *pattern == '^';
    if (anchored)
        ++pattern;
    const char* s = subject + start;
    do
    {
        const char* const end = matcher.MatchAt(s, pattern);
        if (matcher.GetError())
            return RaiseMatchError(state, matcher);
        if (end && !find)
            return PushCaptures(state, matcher, s, end);
        if (end)
        {
            lua_pushinteger(state, static_cast<lua_Integer>(s - subject + 1));
            lua_pushinteger(state, static_cast<lua_Integer>(end - subject));
            return PushCaptures(state, matcher, nullptr, nullptr) + 2;
        }
    } while (s++ < matcher.GetSubjectEnd() && !anchored);
    lua_pushnil(state);
    return 1;
}

int Find(lua_State* state)
{
    return FindOrMatch(state, true);
}

int Match(lua_State* state)
{
    return FindOrMatch(state, false);
}

// The iterator gmatch returns: its upvalues are the subject, the pattern and where to go on.
int NextMatch(lua_State* state)
{
    size_t subjectLength = 0;
    size_t patternLength = 0;
    const char* const subject = lua_tolstring(state, lua_upvalueindex(1), &subjectLength);
    const char* const pattern = lua_tolstring(state, lua_upvalueindex(2), &patternLength);
    SpendPatternReading(state, patternLength);
    CLuaPatternMatcher matcher(subject, subjectLength, pattern, patternLength, LuaPatternBudget(state));
    for (const char* s = subject + lua_tointeger(state, lua_upvalueindex(3)); s <= matcher.GetSubjectEnd(); ++s)
    {
        const char* const end = matcher.MatchAt(s, pattern);
        if (matcher.GetError())
            return RaiseMatchError(state, matcher);
        if (!end)
            continue;
        // An empty match moves on by one, so the loop ends.
        lua_pushinteger(state, static_cast<lua_Integer>(end - subject + (end == s ? 1 : 0)));
        lua_replace(state, lua_upvalueindex(3));
        return PushCaptures(state, matcher, s, end);
    }
    return 0;
}

int Gmatch(lua_State* state)
{
    luaL_checkstring(state, 1);
    luaL_checkstring(state, 2);
    lua_settop(state, 2);
    lua_pushinteger(state, 0);
    lua_pushcclosure(state, &NextMatch, 3);
    return 1;
}

// Appends the string or number on top of the stack; each byte written is a step.
void AddValue(lua_State* state, luaL_Buffer* buffer)
{
    size_t length = 0;
    lua_tolstring(state, -1, &length);
    Spend(state, length);
    luaL_addvalue(buffer);
}

// A replacement string: "%0" is the whole match, "%1" to "%9" the captures, "%" before any other
// character that character. The text is read through at every match, each byte a step, and each
// byte of what a "%" stands for is written as one more.
void AddReplacementText(lua_State* state, luaL_Buffer* buffer, const CLuaPatternMatcher& matcher, const char* s, const char* end)
{
    size_t length = 0;
    const char* const text = lua_tolstring(state, 3, &length);
    Spend(state, length);
    for (size_t i = 0; i < length; ++i)
    {
        if (text[i] != '%')
        {
            luaL_addchar(buffer, text[i]);
            continue;
        }
        // A '%' at the end takes the string's closing zero byte, as Lua's own gsub does.
        const char next = text[++i];
        if (!std::isdigit(static_cast<unsigned char>(next)))
        {
            luaL_addchar(buffer, next);
        }
        else if (next == '0')
        {
            Spend(state, static_cast<uint64_t>(end - s));
            luaL_addlstring(buffer, s, static_cast<size_t>(end - s));
        }
        else
        {
            PushCapture(state, matcher, next - '1', s, end);
            AddValue(state, buffer);
        }
    }
}

// What replaces one match: the replacement text, the function's result or the table's value; a
// false or nil result keeps the match.
void AddReplacement(lua_State* state, luaL_Buffer* buffer, const CLuaPatternMatcher& matcher, const char* s, const char* end)
{
    const int kind = lua_type(state, 3);
    if (kind == LUA_TFUNCTION || kind == LUA_TTABLE)
        Spend(state, kReplacementCallSteps);
    if (kind == LUA_TFUNCTION)
    {
        lua_pushvalue(state, 3);
        lua_call(state, PushCaptures(state, matcher, s, end), 1);
    }
    else if (kind == LUA_TTABLE)
    {
        PushCapture(state, matcher, 0, s, end);
        lua_gettable(state, 3);
    }
    else
    {
        AddReplacementText(state, buffer, matcher, s, end);
        return;
    }
    if (!lua_toboolean(state, -1))
    {
        lua_pop(state, 1);
        lua_pushlstring(state, s, static_cast<size_t>(end - s));
    }
    else if (!lua_isstring(state, -1))
    {
        luaL_error(state, "invalid replacement value (a %s)", luaL_typename(state, -1));
    }
    AddValue(state, buffer);
}

int Gsub(lua_State* state)
{
    size_t subjectLength = 0;
    size_t patternLength = 0;
    const char* s = luaL_checklstring(state, 1, &subjectLength);
    const char* pattern = luaL_checklstring(state, 2, &patternLength);
    const int kind = lua_type(state, 3);
    const lua_Integer maxReplacements = luaL_optinteger(state, 4, static_cast<lua_Integer>(subjectLength) + 1);
    luaL_argcheck(state, kind == LUA_TNUMBER || kind == LUA_TSTRING || kind == LUA_TFUNCTION || kind == LUA_TTABLE, 3,
                  "string/function/table expected");
    SpendPatternReading(state, patternLength);
    CLuaPatternMatcher matcher(s, subjectLength, pattern, patternLength, LuaPatternBudget(state));
    const bool anchored = *pattern == '^';
    if (anchored)
        ++pattern;
    luaL_Buffer buffer;
    luaL_buffinit(state, &buffer);
    lua_Integer replaced = 0;
    while (replaced < maxReplacements)
    {
        const char* const end = matcher.MatchAt(s, pattern);
        if (matcher.GetError())
            return RaiseMatchError(state, matcher);
        if (end)
        {
            ++replaced;
            AddReplacement(state, &buffer, matcher, s, end);
        }
        if (end && end > s)
            s = end;
        else if (s < matcher.GetSubjectEnd())
            luaL_addchar(&buffer, *s++);
        else
            break;
        if (anchored)
            break;
    }
    luaL_addlstring(&buffer, s, static_cast<size_t>(matcher.GetSubjectEnd() - s));
    luaL_pushresult(&buffer);
    lua_pushinteger(state, replaced);
    return 2;
}

struct SPatternFunction
{
    const char* pName;
    lua_CFunction pFunction;
};

constexpr SPatternFunction kPatternFunctions[] = {
    {"find", &Find},
    {"match", &Match},
    {"gmatch", &Gmatch},
    {"gsub", &Gsub},
};
}  // namespace

void BoundPatternFunctions(lua_State* state)
{
    LuaGetGlobal(state, LUA_STRLIBNAME);
    for (const SPatternFunction& function : kPatternFunctions)
    {
        lua_pushcfunction(state, function.pFunction);
        lua_setfield(state, -2, function.pName);
    }
    lua_pop(state, 1);
}
