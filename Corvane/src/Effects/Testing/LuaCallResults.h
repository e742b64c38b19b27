// A call of the string library run in a Lua state, its every result (or its error) given as one
// text, so that the bounded pattern functions can be held against LuaJIT's own, call for call: the
// reference is a state of ours whose string library LuaJIT's own functions serve.
//
//   const LimitedLuaState reference = OpenReferenceLuaState();
//   luaL_dostring(bounded, kLuaResultFunctions);
//   EXPECT_EQ(LuaCallResults(reference.get(), call), LuaCallResults(bounded, call));
#pragma once

#include "../LuaStateLimits.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <memory>
#include <string>

// Show gives every result of a call as one text (kind and value of each); Collect gives the first
// hundred matches an iterator yields, their captures joined.
inline constexpr char kLuaResultFunctions[] = R"(
function Show(...)
  local parts = {}
  for i = 1, select('#', ...) do
    local value = select(i, ...)
    parts[#parts + 1] = type(value) .. ':' .. tostring(value)
  end
  return table.concat(parts, ',')
end
function Collect(iterator)
  local matches = {}
  for _ = 1, 100 do
    local captures = {iterator()}
    if captures[1] == nil then break end
    for i = 1, #captures do captures[i] = tostring(captures[i]) end
    matches[#matches + 1] = table.concat(captures, '/')
  end
  return table.concat(matches, ';')
end
)";

struct SLimitedLuaStateCloser
{
    void operator()(lua_State* state) const { CloseLimitedLuaState(state); }
};
using LimitedLuaState = std::unique_ptr<lua_State, SLimitedLuaStateCloser>;

// LuaJIT's own allocator is not what the program uses: the reference runs on ours too, with the
// result functions defined.
inline LimitedLuaState OpenReferenceLuaState()
{
    LimitedLuaState state(OpenLimitedLuaState());
    for (const lua_CFunction open : {luaopen_base, luaopen_table, luaopen_string})
    {
        lua_pushcfunction(state.get(), open);
        lua_call(state.get(), 0, 0);
    }
    luaL_dostring(state.get(), kLuaResultFunctions);
    return state;
}

// What the call gives in the state, with its budgets whole; a chunk that fails as a whole (past a
// bound, which a pcall inside it cannot catch) gives "chunk failed: " and its error.
inline std::string LuaCallResults(lua_State* state, const std::string& call)
{
    RestartLuaInstructionBudget(state);
    const std::string chunk = "return Show(pcall(function() return " + call + " end))";
    std::string text = luaL_dostring(state, chunk.c_str()) == 0 ? "" : "chunk failed: ";
    text += lua_tostring(state, -1);
    lua_settop(state, 0);
    return text;
}
